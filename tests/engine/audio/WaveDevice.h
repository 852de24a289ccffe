// The sound device for tests: OpenAL Soft's wave writer, which needs no sound card and
// writes what it plays to a WAV file, read back here. OpenAL reads its driver list, config
// and log file once per process, on its first call, so every test that opens the device
// goes through WaveDevice::Get() first. The files live in one folder per process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace mp::test {

class WaveDevice {
 public:
  static WaveDevice& Get() {
    static WaveDevice device;
    return device;
  }

  // What the device played since it last opened, once it has closed.
  const std::filesystem::path& output() const { return output_; }
  // OpenAL's own log; it names AL sources and buffers left behind when a context or device
  // closes ("Deleted 1 Source").
  std::string Log() const {
    std::fflush(nullptr);  // OpenAL writes it through a buffered FILE
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  ~WaveDevice() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  WaveDevice() {
    dir_ = std::filesystem::temp_directory_path() / ("magpile-wave-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    output_ = dir_ / "out.wav";
    log_ = dir_ / "openal.log";
    std::filesystem::path conf = dir_ / "alsoft.conf";
    std::ofstream(conf) << "[wave]\nfile = " << output_.string() << "\n";
    ::setenv("ALSOFT_DRIVERS", "wave", 1);
    ::setenv("ALSOFT_CONF", conf.c_str(), 1);
    ::setenv("ALSOFT_LOGLEVEL", "2", 1);  // warnings, which include what was left behind
    ::setenv("ALSOFT_LOGFILE", log_.c_str(), 1);
  }

  std::filesystem::path dir_, output_, log_;
};

}  // namespace mp::test
