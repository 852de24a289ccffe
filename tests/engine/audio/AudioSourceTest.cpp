#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "support/AllocationCounter.h"
#include "support/TestWorld.h"

namespace {

using mp::AudioClip;
using mp::AudioSource;
using mp::test::TestWorld;

// A world at 60 frames a second with the audio system and a one-second clip "one" and a
// quarter-second clip "tick" in its cache.
struct AudioWorld {
  TestWorld tw;
  // Must stay below tw: members are initialised in the order they are declared, and this one is
  // taken from tw's world.
  mp::AudioSystem& audio = mp::Audio(tw.world());
  AudioWorld() {
    mp::RegisterAudioTypes();
    audio.AddClip(AudioClip::Silent("one", 1.0));
    audio.AddClip(AudioClip::Silent("tick", 0.25));
  }
  // The object's name matters to tests that read the event record, since events carry it. The
  // source is returned idle; the caller starts it.
  AudioSource& Source(std::string clip, std::string name = "speaker") {
    auto& s = tw.world().CreateObject(std::move(name)).AddComponent<AudioSource>();
    s.clip = std::move(clip);
    return s;
  }
  // Frames until the source stops playing (at most `limit`).
  int FramesUntilSilent(AudioSource& s, int limit = 1000) {
    // The limit keeps a source that never ends, such as a looping one, from hanging the test. A
    // result equal to the limit can therefore mean it was still playing.
    int n = 0;
    while (s.isPlaying() && n < limit) {
      tw.Frame();
      ++n;
    }
    return n;
  }
};

TEST(AudioSource, SilentBackendEndsWhenTheClipWould) {
  struct Case {
    float pitch;
    int frames;  // 60 frames a second: length / pitch seconds
  };
  for (const Case& c : {Case{1, 60}, Case{2, 30}, Case{0.5f, 120}}) {
    // A fresh world for each case, so no voice or play time carries over from the previous pitch.
    AudioWorld w;
    AudioSource& s = w.Source("one");
    s.pitch = c.pitch;
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(w.FramesUntilSilent(s), c.frames) << "pitch " << c.pitch;
    EXPECT_EQ(s.time(), 0.0) << "a stopped source reads time 0";
    EXPECT_EQ(w.audio.backend().voiceCount(), 0u);
  }
}

TEST(AudioSource, TimeAdvancesByTheFrameTimeTimesPitch) {
  AudioWorld w;
  AudioSource& s = w.Source("one");
  s.pitch = 2;
  s.Play();
  w.tw.Frames(15);
  // 15 frames at 60 a second are 0.25 s, and pitch 2 doubles that to 0.5 s of clip.
  EXPECT_NEAR(s.time(), 0.5, 1e-5);
  s.pitch = 1;  // a change while playing holds from the next frame on
  w.tw.Frames(15);
  // The second 15 frames run at pitch 1 and add 0.25 s to the 0.5 already played. That leaves 0.25
  // s, the 15 frames counted next.
  EXPECT_NEAR(s.time(), 0.75, 1e-5);
  EXPECT_EQ(w.FramesUntilSilent(s), 15);
}

TEST(AudioSource, LoopingKeepsPlaying) {
  AudioWorld w;
  AudioSource& s = w.Source("one");
  s.loop = true;
  s.Play();
  w.tw.Frames(600);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_GE(s.time(), 0.0);
  EXPECT_LT(s.time(), 1.0);
  s.loop = false;  // the current pass still plays out
  // Less than one pass of the one-second clip is left, so at most 60 frames.
  EXPECT_LE(w.FramesUntilSilent(s), 60);
  EXPECT_FALSE(s.isPlaying());
}

TEST(AudioSource, StopPauseAndRestart) {
  AudioWorld w;
  AudioSource& s = w.Source("one");
  s.Play();
  w.tw.Frames(30);
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  w.tw.Frames(100);
  EXPECT_NEAR(s.time(), 0.5, 1e-5) << "paused time stands still";
  s.UnPause();
  // Half of the clip was played before the pause, so 30 of its 60 frames remain.
  EXPECT_EQ(w.FramesUntilSilent(s), 30);

  s.Play();
  w.tw.Frames(10);
  s.Play();  // restarts from the start
  EXPECT_EQ(s.time(), 0.0);
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  // The three Play calls count, while UnPause does not count as a play. Restarting a playing
  // source is not counted as a stop either, so only the explicit Stop shows up.
  EXPECT_EQ(s.playCount, 3);
  EXPECT_EQ(s.stopCount, 1);
  EXPECT_EQ(s.pauseCount, 1);
}

TEST(AudioSource, OneShotsPlayOverTheSourceAndAreRecorded) {
  AudioWorld w;
  AudioSource& s = w.Source("one", "Coin");
  s.volume = 0.8f;
  s.PlayOneShot("tick", 0.5f);
  EXPECT_TRUE(s.isPlaying()) << "a one-shot counts as playing";
  EXPECT_EQ(s.time(), 0.0) << "the main clip did not start";
  ASSERT_EQ(s.oneShots.size(), 1u);
  EXPECT_EQ(s.oneShots[0].clip, "tick");
  // The scale is recorded as it was passed, not multiplied by the source's volume, which would
  // give 0.4.
  EXPECT_FLOAT_EQ(s.oneShots[0].volumeScale, 0.5f);
  EXPECT_EQ(w.FramesUntilSilent(s), 15);

  s.Play();
  s.PlayOneShot("tick");
  s.PlayOneShot("tick");
  // Long enough for the 15-frame one-shots to end, and well short of the main clip's 60 frames.
  w.tw.Frames(20);
  EXPECT_TRUE(s.isPlaying()) << "the main clip plays on after the one-shots end";
  EXPECT_EQ(w.audio.backend().voiceCount(), 1u);
  s.Stop();
  EXPECT_EQ(w.audio.backend().voiceCount(), 0u) << "stop ends one-shots too";

  using E = mp::AudioSystem::Event;
  // One-shots that run out leave no event of their own, and the final Stop writes a single line
  // naming the source's clip.
  const std::vector<E> expected = {{"oneshot", "Coin", "tick"},
                                   {"play", "Coin", "one"},
                                   {"oneshot", "Coin", "tick"},
                                   {"oneshot", "Coin", "tick"},
                                   {"stop", "Coin", "one"}};
  EXPECT_EQ(w.audio.events(), expected);
  EXPECT_EQ(w.audio.Count("oneshot"), 3);
}

TEST(AudioSource, PlayOnAwakePlaysWhenTheObjectIsFirstShown) {
  AudioWorld w;
  auto& g = w.tw.world().CreateObject("Music");
  // Hidden before the component is added, so that clip, loop and playOnAwake are all set by the
  // time the source first becomes active.
  g.SetActive(false);
  auto& s = g.AddComponent<AudioSource>();
  s.clip = "one";
  s.loop = true;
  s.playOnAwake = true;
  w.tw.Frames(3);
  EXPECT_EQ(s.playCount, 0);
  g.SetActive(true);
  // No frame runs in between: the play has to begin within SetActive itself.
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.playCount, 1);
}

TEST(AudioSource, HidingDisablingOrDestroyingStopsEveryVoice) {
  enum class How { Hide, HideParent, Disable, Destroy };
  for (How how : {How::Hide, How::HideParent, How::Disable, How::Destroy}) {
    AudioWorld w;
    auto& parent = w.tw.world().CreateObject("Crane");
    // Placed under the crane so that hiding only the parent has to reach the source through the
    // hierarchy.
    auto& g = w.tw.world().CreateObject("Engine", &parent.transform());
    auto& s = g.AddComponent<AudioSource>();
    s.clip = "one";
    s.loop = true;
    s.Play();
    s.PlayOneShot("tick");
    w.tw.Frame();
    if (how == How::Hide) g.SetActive(false);
    if (how == How::HideParent) parent.SetActive(false);
    if (how == How::Disable) s.SetEnabled(false);
    if (how == How::Destroy) w.tw.world().Destroy(s);
    // Checked before another frame runs, so the voices must go at once, even for Destroy. Both the
    // looping clip and the one-shot have to be gone.
    EXPECT_EQ(w.audio.backend().voiceCount(), 0u) << int(how);
    w.tw.Frame();
  }
}

TEST(AudioSource, PlaysAreRefusedWhenInactiveOrWithoutAClip) {
  AudioWorld w;
  AudioSource& s = w.Source("one");
  s.SetEnabled(false);
  s.Play();
  s.PlayOneShot("tick");
  EXPECT_FALSE(s.isPlaying());
  s.SetEnabled(true);
  s.clip = "";
  s.Play();
  s.clip = "nowhere";
  s.Play();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.playCount, 0);
  // The four are Play and PlayOneShot while disabled, then one Play for each of the two clip
  // values set after enabling. A refused play leaves playCount alone.
  EXPECT_EQ(s.refusedPlays, 4);
  EXPECT_TRUE(w.tw.log().Contains("audio: clip nowhere: "));
}

// The web build's sounds arrive after the first frame: a looping source refused meanwhile
// (the music) plays once they have, unless it was stopped; short sounds are simply missed.
TEST(AudioSource, LoopsRefusedWhileSoundsAreAwaitedPlayOnceTheyArrive) {
  AudioWorld w;
  w.audio.AwaitSounds();
  AudioSource& music = w.Source("later", "music");
  music.loop = true;
  AudioSource& stopped = w.Source("later", "stopped");
  stopped.loop = true;
  AudioSource& click = w.Source("later", "click");
  for (int frame = 0; frame < 3; ++frame) music.Play();  // asked again each frame: listed once
  stopped.Play();
  stopped.Stop();
  click.Play();
  click.PlayOneShot("later");
  w.tw.Frame();
  EXPECT_FALSE(music.isPlaying());
  EXPECT_EQ(music.refusedPlays, 3);
  EXPECT_EQ(w.audio.waitingCount(), 2u);
  EXPECT_FALSE(w.tw.log().Contains("audio: clip later"));  // not missing: not arrived

  w.audio.AddClip(AudioClip::Silent("later", 1.0));
  w.audio.SoundsArrived();
  EXPECT_TRUE(music.isPlaying());
  EXPECT_EQ(music.playCount, 1);
  EXPECT_FALSE(stopped.isPlaying());
  EXPECT_FALSE(click.isPlaying());
  EXPECT_EQ(click.playCount, 0);
  w.tw.Frame();
  EXPECT_TRUE(music.isPlaying());

  // Arrived: a clip still missing is a fault again, said once.
  AudioSource& gone = w.Source("nowhere");
  gone.loop = true;
  gone.Play();
  w.audio.SoundsArrived();
  EXPECT_FALSE(gone.isPlaying());
  EXPECT_TRUE(w.tw.log().Contains("audio: clip nowhere: "));
}

TEST(AudioSource, OperationsAreRegisteredForScriptsAndButtons) {
  AudioWorld w;
  AudioSource& s = w.Source("one");
  EXPECT_TRUE(mp::World::CallOperation(s, "Play"));
  EXPECT_TRUE(s.isPlaying());
  EXPECT_TRUE(mp::World::CallOperation(s, "Stop"));
  EXPECT_FALSE(s.isPlaying());
}

}  // namespace

// The record keeps each event's texts in one buffer: events read back with the object's
// whole path, the older half goes when the record is full, and a play and stop of a source
// deep in the hierarchy take nothing from the heap once the record has had room for them.
TEST(AudioSource, RecordedPlaysKeepTheirPathsAndAllocateNothingOnceWarm) {
  AudioWorld w;
  auto& crane = w.tw.world().CreateObject("Crane of the far yard");
  AudioSource& s = w.Source("one", "engine speaker on the cab");
  s.transform().SetParent(&crane.transform(), false);
  const std::string path = "Crane of the far yard/engine speaker on the cab";
  // Each call writes 100 events, 50 plays and 50 stops, so the two calls below make the 200 that
  // are checked.
  auto playAndStop = [&] {
    for (int i = 0; i < 50; ++i) {
      s.Play();
      s.Stop();
    }
  };
  // The warm-up: this first run may allocate, and only the second is measured.
  playAndStop();
  EXPECT_EQ(mp::test::AllocationsIn(playAndStop), 0u);
  using E = mp::AudioSystem::Event;
  ASSERT_EQ(w.audio.events().size(), 200u);
  EXPECT_EQ(w.audio.events().front(), (E{"play", path, "one"}));
  EXPECT_EQ(w.audio.events().back(), (E{"stop", path, "one"}));

  const size_t kept = mp::AudioSystem::kKeptEvents;
  while (w.audio.events().size() < kept) s.PlayOneShot("tick");
  // The pause is the event that no longer fits. Dropping the older half and then adding it gives
  // kept / 2 + 1. The first 200 events are plays and stops, so a one-shot at the front needs
  // kKeptEvents to be at least 400.
  s.Pause();  // the record is full: the older half goes
  const auto& events = w.audio.events();
  ASSERT_EQ(events.size(), kept / 2 + 1);
  EXPECT_EQ(events.front(), (E{"oneshot", path, "tick"}));
  EXPECT_EQ(events.back(), (E{"pause", path, "one"}));
  // Count still reports all 100 plays although their events have left the record, so it cannot be
  // computed from events() alone.
  EXPECT_EQ(w.audio.Count("play"), 100);
  EXPECT_EQ(w.audio.Count("oneshot"), int(kept) - 200);
  EXPECT_EQ(w.audio.Count("pause"), 1);
}
