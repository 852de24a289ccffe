/*
 * Turns the bytes of a WAV file into an AudioClip. LoadWavFile limits the size and reads the whole
 * file; ParseWav then walks the chunks, keeps the first fmt and the first data chunk, and compares
 * the two only after the walk, so either may come first. Decode runs last and relies on those
 * checks, testing nothing itself. A failure returns no clip and leaves its reason in the error
 * text.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <fstream>

namespace mp {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr uintmax_t kMaxFileBytes = 256u << 20;  // no sound of the game comes near this

// A bounds-checked little-endian reader over the file's bytes.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t remaining() const { return bytes_.size() - pos_; }
  size_t pos() const { return pos_; }
  bool Skip(size_t n) {
    // Comparing n with what remains, instead of adding it to pos_, means a huge n cannot overflow,
    // and pos_ never passes the end.
    if (n > remaining()) return false;
    pos_ += n;
    return true;
  }
  bool Tag(char out[5]) {
    if (remaining() < 4) return false;
    std::memcpy(out, bytes_.data() + pos_, 4);
    // The terminating zero lets callers compare the tag with strcmp.
    out[4] = 0;
    pos_ += 4;
    return true;
  }
  bool U16(uint16_t& v) {
    if (remaining() < 2) return false;
    v = uint16_t(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (remaining() < 4) return false;
    v = uint32_t(bytes_[pos_]) | (uint32_t(bytes_[pos_ + 1]) << 8) |
        (uint32_t(bytes_[pos_ + 2]) << 16) | (uint32_t(bytes_[pos_ + 3]) << 24);
    pos_ += 4;
    return true;
  }
  // Neither checks n nor moves pos_: the caller compares n with remaining() first and calls Skip
  // afterwards.
  std::span<const uint8_t> Bytes(size_t n) const { return bytes_.subspan(pos_, n); }

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

// A chunk tag fit for a message: unprintable bytes become '?'.
std::string Printable(const char tag[5]) {
  // The explicit length keeps all four bytes even when one of them is zero.
  std::string s(tag, 4);
  for (char& c : s)
    if (c < 32 || c > 126) c = '?';
  return s;
}

struct Format {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

// Returns an empty string when Decode can handle the format, else the reason. On failure f may be
// partly filled, so the caller keeps it only on success.
std::string ReadFormat(std::span<const uint8_t> chunk, Format& f) {
  Reader r(chunk);
  uint32_t byteRate = 0;
  if (!r.U16(f.tag) || !r.U16(f.channels) || !r.U32(f.sampleRate) || !r.U32(byteRate) ||
      !r.U16(f.blockAlign) || !r.U16(f.bits))
    return "the fmt chunk is shorter than 16 bytes";
  if (f.tag == kFormatExtensible) {
    uint16_t extra = 0, validBits = 0, subFormat = 0;
    uint32_t mask = 0;
    // The 22 bytes are the valid bits (2), the channel mask (4) and a 16-byte identifier whose
    // first two bytes hold the actual format tag. That tag replaces the extensible one, so the
    // checks below treat both kinds of header alike.
    if (!r.U16(extra) || extra < 22 || !r.U16(validBits) || !r.U32(mask) || !r.U16(subFormat))
      return "the extensible fmt chunk is too short";
    f.tag = subFormat;
  }
  if (f.channels == 0) return "the fmt chunk has 0 channels";
  if (f.sampleRate == 0) return "the fmt chunk has a sample rate of 0";
  bool pcm = f.tag == kFormatPcm && (f.bits == 8 || f.bits == 16);
  bool float32 = f.tag == kFormatFloat && f.bits == 32;
  if (!pcm && !float32)
    return "unsupported sample format (tag " + std::to_string(f.tag) + ", " +
           std::to_string(f.bits) + " bits); use PCM 8-bit, PCM 16-bit or float 32-bit";
  // 16-bit stereo needs 2 x 2 = 4 bytes. As channels and bits are not 0 by now, a match also means
  // blockAlign is not 0, which ParseWav relies on when it divides by it.
  if (f.blockAlign != f.channels * (f.bits / 8))
    return "the fmt chunk's block size " + std::to_string(f.blockAlign) + " does not match " +
           std::to_string(f.channels) + " channels of " + std::to_string(f.bits) + " bits";
  return {};
}

void Decode(std::span<const uint8_t> data, const Format& f, AudioClip& clip) {
  size_t count = data.size() / (f.bits / 8);
  clip.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    if (f.bits == 8) {
      clip.samples[i] = (float(data[i]) - 128.0f) / 128.0f;  // unsigned, 128 is silence
    } else if (f.bits == 16) {
      // The bytes 00 80 give 0x8000, read as -32768 and stored as -1.0; the highest value, 32767,
      // lands just below 1.
      int16_t s = int16_t(uint16_t(data[2 * i] | (data[2 * i + 1] << 8)));
      clip.samples[i] = float(s) / 32768.0f;
    } else {
      uint32_t u = uint32_t(data[4 * i]) | (uint32_t(data[4 * i + 1]) << 8) |
                   (uint32_t(data[4 * i + 2]) << 16) | (uint32_t(data[4 * i + 3]) << 24);
      float v;
      // Copying the bits reads them as a float without breaking the aliasing rules. The value is
      // stored as it is, not clamped.
      std::memcpy(&v, &u, 4);
      clip.samples[i] = v;
    }
  }
}

}  // namespace

AudioClip AudioClip::Silent(std::string name, double seconds, int rate) {
  AudioClip c;
  c.name = std::move(name);
  c.sampleRate = rate;
  // Adding 0.5 rounds to the nearest frame. A zero, negative or NaN length gives no frames.
  c.frames = seconds > 0 ? size_t(seconds * rate + 0.5) : 0;
  return c;
}

std::optional<AudioClip> ParseWav(std::span<const uint8_t> bytes, std::string name,
                                  std::string& error, bool decode) {
  Reader r(bytes);
  char tag[5];
  uint32_t riffSize = 0;
  // riffSize is read only to step over it; the walk below is bounded by the bytes actually
  // present.
  if (!r.Tag(tag) || std::strcmp(tag, "RIFF") != 0 || !r.U32(riffSize) || !r.Tag(tag) ||
      std::strcmp(tag, "WAVE") != 0) {
    error = "not a RIFF WAVE file";
    return std::nullopt;
  }
  std::optional<Format> format;
  std::optional<std::span<const uint8_t>> data;
  while (r.remaining() > 0) {
    uint32_t size = 0;
    if (!r.Tag(tag) || !r.U32(size)) {
      error = "truncated chunk header at byte " + std::to_string(r.pos());
      return std::nullopt;
    }
    if (size > r.remaining()) {
      error = "truncated " + Printable(tag) + " chunk (declares " + std::to_string(size) +
              " bytes, " + std::to_string(r.remaining()) + " present)";
      return std::nullopt;
    }
    std::span<const uint8_t> body = r.Bytes(size);
    // This cannot fail, since size was compared with remaining() above.
    r.Skip(size);
    // A last chunk of odd size may lack its padding byte and is still accepted.
    if (size % 2 == 1 && r.remaining() > 0) r.Skip(1);  // chunks are padded to even sizes
    if (std::strcmp(tag, "fmt ") == 0 && !format) {
      Format f;
      error = ReadFormat(body, f);
      if (!error.empty()) return std::nullopt;
      format = f;
    } else if (std::strcmp(tag, "data") == 0 && !data) {
      data = body;
    }
  }
  if (!format) {
    error = "no fmt chunk";
    return std::nullopt;
  }
  if (!data) {
    error = "no data chunk";
    return std::nullopt;
  }
  // With 4-byte frames, 10 bytes would be two and a half frames and are refused. An empty data
  // chunk passes and gives a clip of zero length.
  if (data->size() % format->blockAlign != 0) {
    error = "the data chunk's " + std::to_string(data->size()) + " bytes are not whole frames of " +
            std::to_string(format->blockAlign) + " bytes";
    return std::nullopt;
  }
  AudioClip clip;
  clip.name = std::move(name);
  clip.sampleRate = int(format->sampleRate);
  clip.channels = format->channels;
  clip.frames = data->size() / format->blockAlign;
  if (decode) Decode(*data, *format, clip);
  error.clear();
  return clip;
}

std::optional<AudioClip> LoadWavFile(const std::filesystem::path& path, std::string name,
                                     std::string& error, bool decode) {
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = path.string() + ": cannot read (" + ec.message() + ")";
    return std::nullopt;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size > kMaxFileBytes) {
    error = path.string() + ": " + std::to_string(size) + " bytes is too large for a sound";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(size);
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
    error = path.string() + ": cannot read";
    return std::nullopt;
  }
  auto clip = ParseWav(bytes, std::move(name), error, decode);
  if (!clip) error = path.string() + ": " + error;
  return clip;
}

}  // namespace mp
