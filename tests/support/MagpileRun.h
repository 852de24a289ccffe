// Runs the built magpile binary as a user would (path in MAGPILE_BINARY), for tests of the
// command line and of headless runs of fixture levels. Each test gets a temp folder of its
// own for output and a settings store file, removed when it ends.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mp::test {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `magpile ARGS` with stdout and stderr to `out` and `err`, in the folder `cwd` when one
// is given; the exit code, or -1.
inline int RunMagpileTo(const std::string& args, const std::filesystem::path& out,
                        const std::filesystem::path& err, const std::filesystem::path& cwd = {}) {
  std::string command = "env -u MAGPILE_ASSETS '" + std::string(MAGPILE_BINARY) + "' " + args +
                        " >'" + out.string() + "' 2>'" + err.string() + "'";
  if (!cwd.empty()) command = "cd '" + cwd.string() + "' && " + command;
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MagpileRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("magpile-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    store_ = (dir_ / "settings.db").string();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Runs magpile with `args`; its stdout, and the exit code in `code`.
  std::string Run(const std::string& args, int& code) {
    code = RunMagpileTo(args, dir_ / "out.txt", dir_ / "err.txt", dir_);
    return ReadFile(dir_ / "out.txt");
  }
  // The stderr of the last Run.
  std::string Err() const { return ReadFile(dir_ / "err.txt"); }

  std::filesystem::path dir_;
  std::string store_;
};

// Runs magpile with `args` in a temp folder of its own; stdout and stderr together.
inline std::string RunMagpile(const std::string& args, int& code) {
  auto dir = std::filesystem::temp_directory_path() / ("magpile-run-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  code = RunMagpileTo(args, dir / "out.txt", dir / "out.txt");
  std::string out = ReadFile(dir / "out.txt");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return out;
}

}  // namespace mp::test
