// AudioClip: decoded sound data (interleaved float samples in -1..1) with its rate and
// channel count, and the WAV reader that makes one. Clips are shared (std::shared_ptr)
// between the AudioSystem's cache, sources and the backend's voices.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mp {

struct AudioClip {
  std::string name;  // "shredder" (the name it is looked up by)
  int sampleRate = 44100;
  int channels = 1;
  size_t frames = 0;           // samples per channel
  std::vector<float> samples;  // interleaved, frames x channels; may be empty for a timed stub

  // Seconds.
  double length() const { return sampleRate > 0 ? double(frames) / sampleRate : 0.0; }

  // A clip of silence, `seconds` long, without sample data (tools, tests).
  static AudioClip Silent(std::string name, double seconds, int sampleRate = 44100);
};

// Reads a RIFF WAVE file held in memory: PCM 8-bit (unsigned) or 16-bit, or IEEE float
// 32-bit, any channel count. On a truncated or malformed file, or another sample format,
// returns nullopt and writes a one-line reason into `error`. Never reads outside `bytes`.
// `decode` false: the clip's length and format only, no samples (a timed stub).
std::optional<AudioClip> ParseWav(std::span<const uint8_t> bytes, std::string name,
                                  std::string& error, bool decode = true);
// Reads and parses a file; `error` names the file.
std::optional<AudioClip> LoadWavFile(const std::filesystem::path& path, std::string name,
                                     std::string& error, bool decode = true);

}  // namespace mp
