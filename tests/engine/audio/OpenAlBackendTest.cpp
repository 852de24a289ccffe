// The OpenAL Soft backend, played through the wave writer (WaveDevice.h): the file it
// writes is read back and measured here. The device plays in real time, so the clips are
// short and the tests wait for the device with frames a few milliseconds apart.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <thread>

#include "WaveDevice.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/audio/audio.h"
#include "engine/render/Camera.h"
#include "support/TestWorld.h"

namespace {

using mp::AudioClip;
using mp::AudioSource;
using mp::test::TestWorld;
using mp::test::WaveDevice;

constexpr int kRate = 44100;

// A sine at full scale: `channels` copies of it, `seconds` long.
AudioClip Sine(std::string name, double hz, double seconds, int channels = 1) {
  AudioClip c;
  c.name = std::move(name);
  c.sampleRate = kRate;
  c.channels = channels;
  c.frames = size_t(seconds * kRate);
  c.samples.resize(c.frames * size_t(channels));
  for (size_t f = 0; f < c.frames; ++f)
    for (int ch = 0; ch < channels; ++ch)
      c.samples[f * size_t(channels) + size_t(ch)] =
          float(std::sin(2 * std::numbers::pi * hz * double(f) / kRate));
  return c;
}

// Level and frequency of a tone in one channel of a recording.
struct Tone {
  double rms = 0;
  double peak = 0;
  double hz = 0;
  double seconds = 0;  // from the first to the last sample above 1% of full scale
};

Tone Measure(const AudioClip& wav, int channel) {
  auto at = [&](size_t f) {
    return double(wav.samples[f * size_t(wav.channels) + size_t(channel)]);
  };
  size_t first = wav.frames, last = 0;
  for (size_t f = 0; f < wav.frames; ++f)
    if (std::abs(at(f)) > 0.01) {
      first = std::min(first, f);
      last = f;
    }
  Tone t;
  if (first >= last) return t;
  t.seconds = double(last - first + 1) / wav.sampleRate;
  // The middle 80%: clear of the start and end, where the resampler ramps.
  size_t from = first + (last - first) / 10, to = last - (last - first) / 10;
  double sum = 0;
  int crossings = 0;
  double firstCrossing = 0, lastCrossing = 0;
  for (size_t f = from; f <= to; ++f) {
    double v = at(f);
    sum += v * v;
    t.peak = std::max(t.peak, std::abs(v));
    double prev = at(f - 1);
    if (prev < 0 && v >= 0) {  // a rising zero crossing, placed between the two samples
      double when = double(f - 1) + (-prev) / (v - prev);
      if (crossings++ == 0) firstCrossing = when;
      lastCrossing = when;
    }
  }
  t.rms = std::sqrt(sum / double(to - from + 1));
  if (crossings > 1) t.hz = (crossings - 1) / (lastCrossing - firstCrossing) * wav.sampleRate;
  return t;
}

class OpenAl : public testing::Test {
 protected:
  void SetUp() override {
    WaveDevice::Get();
    logStart_ = WaveDevice::Get().Log().size();
  }
  // OpenAL's log since the test began.
  std::string AlLog() const { return WaveDevice::Get().Log().substr(logStart_); }

  // Opens the device for `tw`'s world the way the window does.
  static mp::AudioSystem& Device(TestWorld& tw) {
    mp::RegisterAudioTypes();
    mp::AudioSystem& audio = mp::Audio(tw.world());
    audio.UseBackend(mp::AudioOutput::Device);
    return audio;
  }
  static mp::OpenAlBackend* Backend(mp::AudioSystem& audio) {
    return dynamic_cast<mp::OpenAlBackend*>(&audio.backend());
  }

  // Runs frames a few milliseconds of real time apart until `done`, for at most 5 s (a
  // guard against a hang, not a measure of speed). False if it never came.
  static bool RunUntil(TestWorld& tw, const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      tw.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  // Plays a 440 Hz tone, `seconds` long, at `volume` and `pitch` on a fresh device and
  // returns what the device wrote. `setUp` may place things in the world first.
  static std::optional<AudioClip> Record(
      float volume, float pitch, double seconds = 0.4,
      const std::function<void(TestWorld&, AudioSource&)>& setUp = {}) {
    {
      TestWorld tw;
      mp::AudioSystem& audio = Device(tw);
      if (audio.backend().name() != "openal") return std::nullopt;
      audio.AddClip(Sine("tone", 440, seconds));
      auto& s = tw.world().CreateObject("speaker").AddComponent<AudioSource>();
      s.clip = "tone";
      s.volume = volume;
      s.pitch = pitch;
      if (setUp) {
        setUp(tw, s);
        tw.Frame();  // the listener is found at the end of a frame
      }
      s.Play();
      if (!RunUntil(tw, [&] { return !s.isPlaying(); })) return std::nullopt;
      audio.SetBackend(nullptr);  // closes the device, which finishes the file
    }
    std::string error;
    auto wav = mp::LoadWavFile(WaveDevice::Get().output(), "recording", error);
    EXPECT_TRUE(wav) << error;
    return wav;
  }

 private:
  size_t logStart_ = 0;
};

TEST_F(OpenAl, AClipComesOutAtItsGainAndPitch) {
  auto reference = Record(1.0f, 1.0f);
  auto played = Record(0.7f, 1.3f);
  ASSERT_TRUE(reference && played) << "the wave writer did not open or the clip never ended";
  ASSERT_GE(played->channels, 1);
  Tone ref = Measure(*reference, 0);
  Tone out = Measure(*played, 0);
  ASSERT_GT(ref.rms, 0.1) << "the reference is silent";
  EXPECT_NEAR(ref.hz, 440, 440 * 0.02);
  EXPECT_NEAR(ref.seconds, 0.4, 0.4 * 0.05);

  EXPECT_NEAR(out.rms / ref.rms, 0.7, 0.7 * 0.03);
  EXPECT_NEAR(out.peak / ref.peak, 0.7, 0.7 * 0.03);
  EXPECT_NEAR(out.hz, 440 * 1.3, 440 * 1.3 * 0.02);
  EXPECT_NEAR(out.seconds, 0.4 / 1.3, 0.4 / 1.3 * 0.05) << "pitch shortens the clip";
  for (int ch = 1; ch < played->channels; ++ch) {
    Tone other = Measure(*played, ch);
    EXPECT_NEAR(other.rms, out.rms, out.rms * 0.03) << "a centred mono clip, channel " << ch;
  }
}

TEST_F(OpenAl, AMonoSourcePansToItsSideOfTheMainCamera) {
  struct Case {
    float cameraYaw;  // degrees about Y
    mp::vec3 source;  // world position; the camera is at (0, 1, -10)
    int louder;       // 0 left, 1 right
  };
  const Case cases[] = {
      {0, {5, 1, -10}, 1},    // to the camera's right (+X)
      {0, {-5, 1, -10}, 0},   // to its left
      {180, {5, 1, -10}, 0},  // turned round, +X is on its left
      {90, {0, 1, -15}, 1},   // looking along +X, -Z is on its right
  };
  for (const Case& c : cases) {
    auto wav = Record(1.0f, 1.0f, 0.15, [&](TestWorld& tw, AudioSource& s) {
      auto& eye = tw.world().CreateObject("eye");
      eye.tag = "MainCamera";
      eye.AddComponent<mp::Camera>();
      eye.transform().SetPosition({0, 1, -10});
      eye.transform().SetEulerAngles({0, c.cameraYaw, 0});
      s.transform().SetPosition(c.source);
    });
    ASSERT_TRUE(wav) << "the wave writer did not open or the clip never ended";
    ASSERT_EQ(wav->channels, 2) << "the device writes stereo";
    double left = Measure(*wav, 0).rms, right = Measure(*wav, 1).rms;
    double louder = c.louder == 1 ? right : left, softer = c.louder == 1 ? left : right;
    EXPECT_GT(louder, softer * 1.5)
        << "yaw " << c.cameraYaw << ", source x " << c.source.x << " z " << c.source.z;
  }
}

TEST_F(OpenAl, NoDeviceMeansTheSilentBackendAndOneLogLine) {
  TestWorld tw;
  mp::AudioSystem& audio = mp::Audio(tw.world());
  size_t before = tw.log().lines().size();
  audio.UseBackend(mp::AudioOutput::Device, "No Such Device");
  EXPECT_EQ(audio.backend().name(), "silent");
  ASSERT_EQ(tw.log().lines().size(), before + 1);
  EXPECT_EQ(tw.log().lines().back(),
            "audio: the sound device \"No Such Device\" does not open; sounds are silent");

  audio.AddClip(AudioClip::Silent("tick", 0.25));
  auto& s = tw.world().CreateObject("speaker").AddComponent<AudioSource>();
  s.clip = "tick";
  s.Play();
  tw.Frames(14);
  EXPECT_TRUE(s.isPlaying()) << "silent voices still keep time";
  tw.Frames(1);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(OpenAl, SourcesLoopStopPauseAndPlayOneShots) {
  TestWorld tw;
  mp::AudioSystem& audio = Device(tw);
  mp::OpenAlBackend* backend = Backend(audio);
  ASSERT_NE(backend, nullptr) << "the wave writer did not open";
  EXPECT_TRUE(tw.log().Contains("audio: playing on ")) << "the device is named once";
  audio.AddClip(Sine("hum", 220, 0.05));
  audio.AddClip(Sine("blip", 880, 0.05));
  auto& s = tw.world().CreateObject("speaker").AddComponent<AudioSource>();
  s.clip = "hum";
  s.loop = true;
  s.Play();
  ASSERT_TRUE(s.isPlaying());

  // A loop comes round to its start and plays on.
  double latest = 0;
  bool wrapped = RunUntil(tw, [&] {
    double t = s.time();
    bool back = t + 0.01 < latest;
    latest = t;
    return back;
  });
  EXPECT_TRUE(wrapped) << "the loop's time never came back to its start";
  EXPECT_TRUE(s.isPlaying());

  // Paused, it holds its place and counts as not playing.
  s.Pause();
  EXPECT_TRUE(s.isPaused());
  EXPECT_FALSE(s.isPlaying());
  double held = s.time();
  for (int i = 0; i < 5; ++i) {
    tw.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_DOUBLE_EQ(s.time(), held);
  s.UnPause();
  EXPECT_TRUE(s.isPlaying());

  // A one-shot plays over the loop and ends by itself; the loop plays on.
  s.PlayOneShot("blip", 0.5f);
  EXPECT_EQ(backend->voiceCount(), 2u);
  EXPECT_TRUE(RunUntil(tw, [&] { return backend->voiceCount() == 1; }))
      << "the one-shot's voice was never freed";
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(backend->bufferCount(), 2u);

  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(backend->voiceCount(), 0u);
  EXPECT_EQ(s.time(), 0.0);

  // Without a loop the clip ends by itself.
  s.loop = false;
  s.Play();
  EXPECT_TRUE(RunUntil(tw, [&] { return !s.isPlaying(); }));
  tw.Frame();
  EXPECT_EQ(backend->voiceCount(), 0u);
}

TEST_F(OpenAl, EveryShapeOfClipPlaysToItsEnd) {
  auto threeChannels = Sine("surround", 330, 0.05, 3);
  AudioClip pcm8;  // as the WAV reader gives 8-bit PCM: steps of 1/128
  pcm8.name = "pcm8";
  pcm8.sampleRate = 11025;
  pcm8.frames = 551;
  for (size_t f = 0; f < pcm8.frames; ++f) pcm8.samples.push_back(float(int(f % 64) - 32) / 128);
  AudioClip empty;
  empty.name = "empty";
  const AudioClip clips[] = {
      Sine("mono", 440, 0.05),
      Sine("stereo", 440, 0.05, 2),
      threeChannels,
      pcm8,
      AudioClip::Silent("stub", 0.05),  // a timed stub without sample data
      empty,                            // no frames at all
  };
  TestWorld tw;
  mp::AudioSystem& audio = Device(tw);
  mp::OpenAlBackend* backend = Backend(audio);
  ASSERT_NE(backend, nullptr) << "the wave writer did not open";
  for (const AudioClip& clip : clips) {
    auto shared = std::make_shared<const AudioClip>(clip);
    mp::VoiceId v = backend->Start(shared, {});
    ASSERT_NE(v, 0u) << clip.name << " was refused";
    EXPECT_TRUE(RunUntil(tw, [&] { return backend->State(v) == mp::VoiceState::Stopped; }))
        << clip.name << " never ended";
    EXPECT_EQ(backend->Position(v), 0.0) << clip.name;
  }
  tw.Frame();
  EXPECT_EQ(backend->voiceCount(), 0u);
  backend->ReleaseIdle();
  EXPECT_EQ(backend->bufferCount(), 0u);
}

TEST_F(OpenAl, SceneChangesAndShutdownLeaveNoSourceOrBuffer) {
  {
    TestWorld tw;
    mp::World& w = tw.world();
    mp::AudioSystem& audio = Device(tw);
    mp::OpenAlBackend* backend = Backend(audio);
    ASSERT_NE(backend, nullptr) << "the wave writer did not open";
    audio.AddClip(Sine("music", 220, 0.1));
    audio.AddClip(Sine("shredder", 330, 0.1));
    audio.AddClip(Sine("click", 660, 0.1));
    w.SetBuildList({{"one", "one.json"}, {"two", "two.json"}});
    w.sceneBuilder = [](mp::World& world, const mp::SceneInfo& scene) {
      if (scene.name != "one") return true;
      auto& s = world.CreateObject("shredder").AddComponent<AudioSource>();
      s.clip = "shredder";
      s.loop = true;
      s.Play();
      s.PlayOneShot("click");
      return true;
    };
    ASSERT_TRUE(w.LoadSceneNow(0));
    auto& keeper = w.CreateObject("music");
    keeper.dontDestroyOnLoad = true;
    auto& music = keeper.AddComponent<AudioSource>();
    music.clip = "music";
    music.loop = true;
    music.Play();
    tw.Frame();
    EXPECT_EQ(backend->voiceCount(), 3u);
    EXPECT_EQ(backend->bufferCount(), 3u);

    w.LoadScene("two");
    tw.Frames(2);
    EXPECT_EQ(backend->voiceCount(), 1u) << "the old scene's voices are freed";
    EXPECT_EQ(backend->bufferCount(), 1u) << "only the music's clip stays uploaded";
    EXPECT_TRUE(music.isPlaying());
    audio.SetBackend(nullptr);  // the device closes with the music still playing
    EXPECT_FALSE(music.isPlaying());
  }
  EXPECT_EQ(AlLog().find("Deleted"), std::string::npos)
      << "OpenAL had to free what the backend left:\n"
      << AlLog();
}

}  // namespace
