/*
 * Checks the WAV reader and the clip lookup built on it. Most tests assemble a file's bytes with
 * the helpers from WavWriter.h and hand them to ParseWav, or write them to a temporary folder for
 * LoadWavFile. Both give back a clip, or nothing together with a reason in the error string. The
 * last two tests go through AudioSystem instead, where a clip is asked for by name below the
 * sounds folder, and there failures are read from the log.
 */
#include <gtest/gtest.h>

#include <random>

#include "WavWriter.h"
#include "engine/audio/audio.h"
#include "support/TestWorld.h"

namespace {

using mp::test::Float32Wav;
using mp::test::Pcm16Wav;
using mp::test::TempDir;
using mp::test::WavBytes;
using mp::test::WriteFile;

TEST(AudioWav, ReadsPcm16Mono) {
  // The list sets the first samples of the 4000 frames. Samples are divided by 32768: 0x4000 is
  // 16384 and gives 0.5, -32768 gives -1, and 32767 gives just under 1, hence the tolerance on
  // that one.
  auto bytes = Pcm16Wav(1, 8000, 4000, {0x4000, -32768, 0, 32767});
  std::string error;
  auto clip = mp::ParseWav(bytes, "beep", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name, "beep");
  EXPECT_EQ(clip->channels, 1);
  EXPECT_EQ(clip->sampleRate, 8000);
  EXPECT_EQ(clip->frames, 4000u);
  EXPECT_DOUBLE_EQ(clip->length(), 0.5);
  ASSERT_EQ(clip->samples.size(), 4000u);
  EXPECT_FLOAT_EQ(clip->samples[0], 0.5f);
  EXPECT_FLOAT_EQ(clip->samples[1], -1.0f);
  EXPECT_FLOAT_EQ(clip->samples[2], 0.0f);
  EXPECT_NEAR(clip->samples[3], 1.0f, 1e-4f);
}

TEST(AudioWav, ReadsPcm8AsUnsignedAroundTheMiddle) {
  WavBytes w = WavBytes::Header();
  w.Chunk("fmt ", WavBytes::Fmt(1, 2, 11025, 8));
  // Each byte b reads as (b - 128) / 128, so 0 gives -1, 192 gives 0.5 and 255 gives 127/128,
  // never quite 1. Six one-byte samples in two channels make three frames.
  w.Chunk("data", {128, 0, 255, 192, 64, 128});
  auto bytes = w.Finish();
  std::string error;
  auto clip = mp::ParseWav(bytes, "click", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->frames, 3u);
  const float expected[] = {0.0f, -1.0f, 127.0f / 128, 0.5f, -0.5f, 0.0f};
  ASSERT_EQ(clip->samples.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i)
    EXPECT_FLOAT_EQ(clip->samples[i], expected[i]) << "sample " << i;
}

TEST(AudioWav, ReadsFloat32StereoFromAFile) {
  TempDir dir;
  // 2400 frames at 48000 a second last 0.05 s. The sample vector holds both channels interleaved,
  // so it has twice as many entries as there are frames.
  WriteFile(dir.path() / "sounds" / "music" / "theme.wav",
            Float32Wav(2, 48000, 2400, {0.25f, -0.75f}));
  std::string error;
  auto clip = mp::LoadWavFile(dir.path() / "sounds" / "music" / "theme.wav", "music/theme", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->frames, 2400u);
  EXPECT_DOUBLE_EQ(clip->length(), 0.05);
  ASSERT_EQ(clip->samples.size(), 4800u);
  EXPECT_FLOAT_EQ(clip->samples[0], 0.25f);   // left
  EXPECT_FLOAT_EQ(clip->samples[1], -0.75f);  // right
}

TEST(AudioWav, SkipsOtherChunksWithTheirPadding) {
  WavBytes w = WavBytes::Header();
  w.Chunk("LIST", {'I', 'N', 'F'});  // odd size: one pad byte follows
  w.Chunk("fmt ", WavBytes::Fmt(1, 1, 22050, 16));
  // A second odd-sized chunk, this time between the format and the data. A reader that forgot the
  // pad byte would look for the next chunk header one byte too early and miss the data.
  w.Chunk("junk", {1, 2, 3, 4, 5});
  WavBytes data;
  for (int i = 0; i < 10; ++i) data.U16(uint16_t(i));
  w.Chunk("data", data.bytes);
  auto bytes = w.Finish();
  std::string error;
  auto clip = mp::ParseWav(bytes, "x", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->frames, 10u);
}

TEST(AudioWav, ExtensibleFormatNamesItsSampleType) {
  WavBytes fmt;
  // 0xFFFE marks the extensible format: the tag does not say how samples are stored, so the reader
  // has to take that from the sub-format further on.
  fmt.bytes = WavBytes::Fmt(0xFFFE, 2, 44100, 16);
  fmt.U16(22);  // extra bytes
  fmt.U16(16);  // valid bits
  fmt.U32(3);   // channel mask
  fmt.U16(1);   // sub-format: PCM (first two bytes of the GUID)
  for (int i = 0; i < 14; ++i) fmt.bytes.push_back(0);
  WavBytes w = WavBytes::Header();
  w.Chunk("fmt ", fmt.bytes);
  // Two channels of 16 bits make 4 bytes a frame, so 8 bytes are two frames.
  w.Chunk("data", std::vector<uint8_t>(8, 0));
  auto bytes = w.Finish();
  std::string error;
  auto clip = mp::ParseWav(bytes, "x", error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->frames, 2u);
}

TEST(AudioWav, RefusesTruncatedAndMalformedFilesWithAReason) {
  auto good = Pcm16Wav(1, 8000, 100);
  // Takes its bytes by value, so the good file stays whole for the other cases.
  auto cut = [](std::vector<uint8_t> b, size_t n) {
    b.resize(n);
    return b;
  };
  auto withFmt = [](std::vector<uint8_t> fmt, size_t dataBytes) {
    WavBytes w = WavBytes::Header();
    w.Chunk("fmt ", fmt);
    w.Chunk("data", std::vector<uint8_t>(dataBytes, 0));
    return w.Finish();
  };
  // Written with Tag and U32 rather than Chunk so that the size can be false: it claims 0xFFFFFFFF
  // bytes where two follow. Added to an offset in 32 bits it would wrap round, and a bounds check
  // done that way would let it pass.
  auto hugeData = [] {
    WavBytes w = WavBytes::Header();
    w.Chunk("fmt ", WavBytes::Fmt(1, 1, 8000, 16));
    w.Tag("data");
    w.U32(0xFFFFFFFFu);
    w.U16(0);
    return w.Finish();
  };
  auto onlyFmt = [] {
    WavBytes w = WavBytes::Header();
    w.Chunk("fmt ", WavBytes::Fmt(1, 1, 8000, 16));
    return w.Finish();
  };
  auto onlyData = [] {
    WavBytes w = WavBytes::Header();
    w.Chunk("data", {0, 0});
    return w.Finish();
  };
  // The reason is only a part of the expected message, looked for anywhere in the error.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  // The cut lengths follow the layout: 12 bytes of RIFF header, 8 of chunk header and 16 of
  // format. So 12 + 8 + 16 + 3 leaves 3 of the 8 bytes of the next chunk header, and 12 + 8 + 10
  // leaves 10 of the 16 format bytes. In the last case, 16-bit stereo needs 4 bytes a frame, and 6
  // bytes are one and a half.
  const Case cases[] = {
      {"empty", {}, "not a RIFF WAVE"},
      {"only the RIFF tag", cut(good, 4), "not a RIFF WAVE"},
      {"not WAVE",
       [&] {
         // Byte 8 is the W of WAVE, after the RIFF tag and the 4-byte size.
         auto b = good;
         b[8] = 'A';
         return b;
       }(),
       "not a RIFF WAVE"},
      {"cut in the data", cut(good, good.size() - 11), "truncated data chunk"},
      {"cut in a chunk header", cut(good, 12 + 8 + 16 + 3), "truncated chunk header"},
      {"cut in the fmt chunk", cut(good, 12 + 8 + 10), "truncated fmt  chunk"},
      {"data size past the end", hugeData(), "truncated data chunk"},
      {"no data chunk", onlyFmt(), "no data chunk"},
      {"no fmt chunk", onlyData(), "no fmt chunk"},
      {"12-bit PCM", withFmt(WavBytes::Fmt(1, 1, 8000, 12, 2), 4), "unsupported sample format"},
      {"24-bit PCM", withFmt(WavBytes::Fmt(1, 1, 8000, 24), 6), "unsupported sample format"},
      {"A-law", withFmt(WavBytes::Fmt(6, 1, 8000, 8), 4), "unsupported sample format"},
      {"float 64", withFmt(WavBytes::Fmt(3, 1, 8000, 64), 8), "unsupported sample format"},
      {"no channels", withFmt(WavBytes::Fmt(1, 0, 8000, 16, 2), 4), "0 channels"},
      {"rate 0", withFmt(WavBytes::Fmt(1, 1, 0, 16), 4), "sample rate of 0"},
      {"block size wrong", withFmt(WavBytes::Fmt(1, 2, 8000, 16, 2), 4), "block size"},
      {"short fmt", withFmt({1, 0, 1, 0}, 4), "shorter than 16"},
      {"half a frame", withFmt(WavBytes::Fmt(1, 2, 8000, 16), 6), "not whole frames"},
  };
  for (const Case& c : cases) {
    std::string error;
    auto clip = mp::ParseWav(c.bytes, "x", error);
    EXPECT_FALSE(clip) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
}

TEST(AudioWav, EveryPrefixOfAFileIsRefusedAndCorruptBytesNeverCrash) {
  WavBytes w = WavBytes::Header();
  w.Chunk("LIST", {'a', 'b', 'c'});
  w.Chunk("fmt ", WavBytes::Fmt(1, 2, 8000, 16));
  w.Chunk("data", std::vector<uint8_t>(40, 7));
  const auto good = w.Finish();
  std::string error;
  // The whole file has to parse first, or the refusal of its prefixes would prove nothing.
  ASSERT_TRUE(mp::ParseWav(good, "x", error)) << error;
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<uint8_t> prefix(good.begin(), good.begin() + n);
    EXPECT_FALSE(mp::ParseWav(prefix, "x", error)) << n << " bytes";
    EXPECT_FALSE(error.empty()) << n << " bytes";
  }
  // Header bytes overwritten with arbitrary values: parsed or refused, never read past.
  std::mt19937 rng(7);
  // The first 56 bytes hold every header: 12 for RIFF, 12 for the padded LIST chunk, 24 for the
  // format and 8 for the data chunk's header. Damage there reaches sizes and format fields, not
  // samples. The generator has a fixed seed, so a failing round can be repeated.
  for (int i = 0; i < 2000; ++i) {
    auto bytes = good;
    for (int k = 0; k < 3; ++k) bytes[rng() % 56] = uint8_t(rng());
    auto clip = mp::ParseWav(bytes, "x", error);
    // Either outcome is accepted, but a clip that is returned must hold exactly one sample per
    // frame and channel, since code that indexes by frame relies on it.
    if (clip) {
      EXPECT_EQ(clip->samples.size(), clip->frames * size_t(clip->channels));
    }
  }
}

TEST(AudioWav, FileErrorsNameTheFile) {
  TempDir dir;
  auto bytes = Pcm16Wav(1, 8000, 100);
  // The 100 frames take 200 bytes, far more than the headers, so half of the file ends inside the
  // data.
  bytes.resize(bytes.size() / 2);
  WriteFile(dir.path() / "cut.wav", bytes);
  std::string error;
  EXPECT_FALSE(mp::LoadWavFile(dir.path() / "cut.wav", "cut", error));
  EXPECT_NE(error.find("cut.wav: truncated data chunk"), std::string::npos) << error;
  EXPECT_FALSE(mp::LoadWavFile(dir.path() / "absent.wav", "absent", error));
  EXPECT_NE(error.find("absent.wav: cannot read"), std::string::npos) << error;
}

TEST(AudioClips, LoadOnceFromSoundsAndRefuseNamesOutsideIt) {
  TempDir dir;
  WriteFile(dir.path() / "sounds" / "shredder.wav", Pcm16Wav(1, 8000, 800));
  // A valid sound placed outside the sounds folder, so that when a name leading to it fails, the
  // cause is the name and not the file.
  WriteFile(dir.path() / "secret.wav", Pcm16Wav(1, 8000, 800));
  auto bad = Pcm16Wav(1, 8000, 800);
  // 30 bytes end inside the format chunk, after 10 of its 16 bytes.
  bad.resize(30);
  WriteFile(dir.path() / "sounds" / "broken.wav", bad);

  mp::test::TestWorld tw;
  mp::AudioSystem& audio = mp::Audio(tw.world());
  audio.SetAssetsDir(dir.path());
  auto a = audio.Clip("shredder");
  ASSERT_TRUE(a);
  EXPECT_DOUBLE_EQ(a->length(), 0.1);
  EXPECT_EQ(audio.Clip("shredder"), a) << "cached";
  EXPECT_TRUE(audio.Clip("shredder.wav")) << "an extension may be given";

  // Refusal goes by the form of the name, not only by where it leads: "./shredder" would reach a
  // file that exists inside the folder and is still turned down.
  for (const char* name : {"../secret", "/etc/passwd", "a/../../secret", "./shredder", "sh\\redder",
                           "music//x", "C:/x"})
    EXPECT_FALSE(audio.Clip(name)) << name;
  EXPECT_TRUE(
      tw.log().Contains("audio: clip name \"../secret\" is not a file name inside assets/sounds"));
  // A symbolic link inside sounds/ that leads out of it is refused too.
  std::filesystem::create_symlink(dir.path() / "secret.wav", dir.path() / "sounds" / "linked.wav");
  // The name itself is well formed, so this is caught only by following the link to its target.
  EXPECT_FALSE(audio.Clip("linked"));
  EXPECT_TRUE(tw.log().Contains(
      "audio: clip linked: refused, linked.wav is a link that leads out of assets/sounds"));

  EXPECT_FALSE(audio.Clip("broken"));
  // Asked for twice on purpose: the second request fails as well but must not write another line,
  // which the count below verifies.
  EXPECT_FALSE(audio.Clip("broken"));
  EXPECT_FALSE(audio.Clip("missing"));
  int brokenLines = 0;
  for (const std::string& line : tw.log().lines())
    if (line.find("audio: clip broken: ") == 0) ++brokenLines;
  EXPECT_EQ(brokenLines, 1) << "a bad clip is reported once";
  EXPECT_TRUE(tw.log().Contains("broken.wav: truncated"));
  EXPECT_TRUE(tw.log().Contains("audio: clip missing: "));
}

TEST(AudioClips, ASourcesShortClipIsReadAtLoadALongOneAtItsFirstPlay) {
  TempDir dir;
  // Two bytes a frame make the sample data 2000 bytes or so more than kPrefetchBytes, while crunch
  // has only 1600 bytes.
  const size_t longFrames = mp::AudioSystem::kPrefetchBytes / 2 + 1000;  // 16-bit mono
  WriteFile(dir.path() / "sounds" / "crunch.wav", Pcm16Wav(1, 8000, 800));
  WriteFile(dir.path() / "sounds" / "music.wav", Pcm16Wav(1, 8000, longFrames));
  mp::test::TestWorld tw;
  mp::Audio(tw.world()).SetAssetsDir(dir.path());
  mp::GameObject& g = tw.world().CreateObject("Sounds");
  // Kept hidden while the sources are set up, so that both clip names are known when the object is
  // shown and loading is decided.
  g.SetActive(false);
  auto& effect = g.AddComponent<mp::AudioSource>();
  effect.clip = "crunch";
  auto& music = g.AddComponent<mp::AudioSource>();
  music.clip = "music";
  g.SetActive(true);  // the level comes up
  // With the files gone, only a clip already in memory can play, which tells the two apart.
  std::filesystem::remove_all(dir.path() / "sounds");
  effect.Play();
  music.Play();
  EXPECT_EQ(effect.playCount, 1) << "read when the source came up";
  EXPECT_EQ(music.playCount, 0) << "left for its first play";
  EXPECT_TRUE(tw.log().Contains("audio: clip music: "));
}

}  // namespace
