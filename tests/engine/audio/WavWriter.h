// Writes small RIFF WAVE files for the audio tests: PCM 16-bit and float 32-bit, with
// optional extra chunks, so the reader is tested on bytes made here and nowhere else.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace mp::test {

class WavBytes {
 public:
  std::vector<uint8_t> bytes;

  void Tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
  void U16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void Chunk(const char* tag, const std::vector<uint8_t>& body) {
    Tag(tag);
    U32(uint32_t(body.size()));
    bytes.insert(bytes.end(), body.begin(), body.end());
    if (body.size() % 2) bytes.push_back(0);
  }
  // Fixes the RIFF size once every chunk is in.
  std::vector<uint8_t> Finish() {
    uint32_t size = uint32_t(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = uint8_t(size >> (8 * i));
    return bytes;
  }

  static std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                  int blockAlign = -1) {
    WavBytes f;
    uint16_t block = blockAlign >= 0 ? uint16_t(blockAlign) : uint16_t(channels * bits / 8);
    f.U16(tag);
    f.U16(channels);
    f.U32(rate);
    f.U32(rate * block);
    f.U16(block);
    f.U16(bits);
    return f.bytes;
  }
  static WavBytes Header() {
    WavBytes w;
    w.Tag("RIFF");
    w.U32(0);
    w.Tag("WAVE");
    return w;
  }
};

// 16-bit PCM, `frames` x `channels` samples of the given values (repeated).
inline std::vector<uint8_t> Pcm16Wav(uint16_t channels, uint32_t rate, size_t frames,
                                     std::vector<int16_t> pattern = {0}) {
  WavBytes w = WavBytes::Header();
  w.Chunk("fmt ", WavBytes::Fmt(1, channels, rate, 16));
  WavBytes data;
  for (size_t i = 0; i < frames * channels; ++i) data.U16(uint16_t(pattern[i % pattern.size()]));
  w.Chunk("data", data.bytes);
  return w.Finish();
}

inline std::vector<uint8_t> Float32Wav(uint16_t channels, uint32_t rate, size_t frames,
                                       std::vector<float> pattern = {0}) {
  WavBytes w = WavBytes::Header();
  w.Chunk("fmt ", WavBytes::Fmt(3, channels, rate, 32));
  WavBytes data;
  for (size_t i = 0; i < frames * channels; ++i) data.F32(pattern[i % pattern.size()]);
  w.Chunk("data", data.bytes);
  return w.Finish();
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh folder under the system's temp folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    static int n = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("magpile-audio-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace mp::test
