// Sound and settings: the music source kept across loads and muted (never stopped) by its
// toggle, the interface click and its pitch, the shredder and magnet-hold rules, the engine's
// start / work / stop machine, and the three toggles with their stored keys and icons.
#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/fx/Device.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

// Each test starts a level and then reads the audio sources held by its game manager: which clip
// is set, whether it loops or plays, and how often it was started. The clips are silent but have
// real lengths, so moving the world's time on is what ends them, and the tests step frames around
// those lengths. Nothing starts the level until a test calls Start, which leaves room to write
// stored settings first. The music source is a static of scrGameManager, so it is reached without
// a level's own manager.
class AudioLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioSystem& audio = Audio(lw.world());
    // The lengths matter to the tests. At 60 frames a second engineStart lasts 30 frames, and
    // magnetHold has ended after a step of 1.1 s.
    for (auto [name, seconds] : {std::pair{"click", 0.2},
                                 {"shredder", 1.0},
                                 {"magnetHold", 1.0},
                                 {"engineStart", 0.5},
                                 {"engineWork", 1.0},
                                 {"engineStop", 0.5},
                                 {"music", 30.0}})
      audio.AddClip(AudioClip::Silent(name, seconds));
    lw.database.backgroundVoice = "music";
    lw.database.engineSpeaker.engineStartSfx = "engineStart";
    lw.database.engineSpeaker.engineWorkSfx = "engineWork";
    lw.database.engineSpeaker.engineStopSfx = "engineStop";
  }
  void Start() {
    lw.Start();
    lw.Frame();
  }
  scrGameManager& gm() { return lw.gm(); }
  AudioSource& engine() { return *gm().engineSpeaker; }
  // One frame of crane work: start on the first, work on the others.
  void Work(int frames, bool first) {
    for (int i = 0; i < frames; ++i) {
      // The argument is the engine's state: 0 starts, 1 works, 2 stops. Work(60, true) sends 0
      // once and then 1 on the other 59 frames; with first false it sends only 1.
      gm().HandleEngineSpeaker(first && i == 0 ? 0 : 1);
      lw.Frame();
    }
  }

  LevelWorld lw;
};

TEST_F(AudioLevel, TheMusicIsMadeOnceLoopsAtItsVolumeAndOutlivesLevelLoads) {
  Start();
  // The raw pointer is kept to compare identity after the reload, so a new source with the same
  // settings would not pass.
  AudioSource* music = scrGameManager::backgroundSpeaker.get();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(music->clip, "music");
  EXPECT_TRUE(music->loop);
  EXPECT_FLOAT_EQ(music->volume, 0.12f);
  EXPECT_TRUE(music->isPlaying());
  gm().LoseButton();
  gm().Restart();
  // These frames let the requested load take place before the source is looked at again.
  lw.Frames(2);
  EXPECT_EQ(scrGameManager::backgroundSpeaker.get(), music);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(music->playCount, 1);
  EXPECT_FALSE(lw.world().FindObjectsOfType<AudioSource>().empty());
  EXPECT_EQ(scrGameManager::backgroundSpeaker->gameObject().name, "backgroundSpeaker");
}

TEST_F(AudioLevel, TheMusicToggleMutesWithoutStoppingAndResumesWhereItGot) {
  Start();
  AudioSource& music = *scrGameManager::backgroundSpeaker;
  lw.hud().ToggleBackgroundMusic();
  // The default of -1 is neither setting, so a key that was never written fails the check.
  EXPECT_EQ(lw.store().GetInt("isMusicOn", -1), 0);
  EXPECT_EQ(lw.hud().backgroundMusicDisplayer->sprite, "ui/sound_off");
  EXPECT_FALSE(gm().isMusicOn);
  EXPECT_EQ(music.volume, 0);
  EXPECT_TRUE(music.isPlaying());
  // The playing position must go on growing at volume 0, which tells a mute from a pause or a
  // stop.
  double before = music.time();
  lw.Step(1);
  EXPECT_GT(music.time(), before);
  lw.hud().ToggleBackgroundMusic();
  EXPECT_EQ(lw.store().GetInt("isMusicOn", -1), 1);
  EXPECT_EQ(lw.hud().backgroundMusicDisplayer->sprite, "ui/sound_on");
  EXPECT_FLOAT_EQ(music.volume, 0.12f);
  EXPECT_EQ(music.playCount, 1) << "resumed, not restarted";
  EXPECT_EQ(gm().uiSoundEffect->playCount, 2) << "each toggle clicks";
}

TEST_F(AudioLevel, ALevelLoadedWithMusicOffStartsMuted) {
  Start();
  lw.hud().ToggleBackgroundMusic();
  // The toggle has already left the volume at 0. Without this change the last check would pass
  // even if loading a level did nothing to the volume.
  scrGameManager::backgroundSpeaker->volume = 0.5f;  // as if something had raised it
  gm().LoseButton();
  gm().Restart();
  lw.Frames(2);
  EXPECT_EQ(scrGameManager::backgroundSpeaker->volume, 0);
}

TEST_F(AudioLevel, TheClickPlaysAtSevenTenthsWithAFreshPitchFromPointEightToOnePointFour) {
  Start();
  AudioSource& click = *gm().uiSoundEffect;
  EXPECT_FLOAT_EQ(click.volume, 0.7f);
  bool varied = false;
  float first = -1;
  for (int i = 0; i < 50; ++i) {
    gm().PlayUISound();
    // The small margin allows for float rounding at both ends of the range.
    EXPECT_GE(click.pitch, 0.8f - 1e-6f);
    EXPECT_LE(click.pitch, 1.4f + 1e-6f);
    if (i == 0) first = click.pitch;
    varied = varied || click.pitch != first;
  }
  EXPECT_TRUE(varied);
  // No frame runs between the calls, so each call starts the click again while the last one is
  // still sounding.
  EXPECT_EQ(click.playCount, 50);
}

TEST_F(AudioLevel, WithSoundOffNothingPlays) {
  // Written before Start, because the level takes the setting from the store as it starts.
  lw.store().SetInt("isSoundOn", 0);
  Start();
  gm().PlayUISound();
  gm().PlayShredderSfx();
  gm().PlayMagnetHoldSfx();
  // 40 frames outlast the 30 of the start clip, so the step from start to work is tried with sound
  // off as well.
  Work(40, true);
  gm().HandleEngineSpeaker(2);
  for (AudioSource* s : {gm().uiSoundEffect.get(), gm().shredderSpeaker.get(),
                         gm().magnetHoldSpeaker.get(), gm().engineSpeaker.get()})
    EXPECT_EQ(s->playCount, 0) << s->gameObject().name;
}

TEST_F(AudioLevel, TheShredderRestartsAndTheMagnetHoldDoesNotWhilePlaying) {
  Start();
  gm().PlayShredderSfx();
  lw.Frame();
  // Only one frame of the 1 s clip has passed, so this call comes while it is still playing. The
  // shredder begins again, while the magnet hold below ignores such a call.
  gm().PlayShredderSfx();
  EXPECT_EQ(gm().shredderSpeaker->playCount, 2);
  gm().PlayMagnetHoldSfx();
  lw.Frame();
  gm().PlayMagnetHoldSfx();
  EXPECT_EQ(gm().magnetHoldSpeaker->playCount, 1);
  lw.Step(1.1f);
  gm().PlayMagnetHoldSfx();
  EXPECT_EQ(gm().magnetHoldSpeaker->playCount, 2) << "again once it has ended";
}

TEST_F(AudioLevel, TheEngineWorkLoopStartsOnlyAfterTheStartClipHasEnded) {
  Start();
  Work(1, true);
  EXPECT_EQ(engine().clip, "engineStart");
  EXPECT_FALSE(engine().loop);
  Work(20, false);  // a third of a second: the start clip still plays
  EXPECT_EQ(engine().clip, "engineStart");
  EXPECT_EQ(engine().playCount, 1);
  // 41 frames have now run, about 0.68 s, which is past the 0.5 s start clip. After the first 21
  // frames, 0.35 s, it was still playing.
  Work(20, false);
  EXPECT_EQ(engine().clip, "engineWork");
  EXPECT_TRUE(engine().loop);
  // All three engine clips share one source, so its count adds up: start makes 1, work 2 and stop
  // 3.
  EXPECT_EQ(engine().playCount, 2);
  // Two seconds, twice the length of the work clip. Work calls must not start a loop that already
  // plays.
  Work(120, false);
  EXPECT_EQ(engine().playCount, 2) << "the loop keeps itself going";
  EXPECT_TRUE(engine().isPlaying());
  gm().HandleEngineSpeaker(2);
  EXPECT_EQ(engine().clip, "engineStop");
  EXPECT_FALSE(engine().loop);
  EXPECT_TRUE(engine().isPlaying());
  // A state outside 0 to 2 changes neither the clip nor the count.
  gm().HandleEngineSpeaker(7);
  EXPECT_EQ(engine().clip, "engineStop");
  EXPECT_EQ(engine().playCount, 3);
}

TEST_F(AudioLevel, SoundOffSilencesTheEngineAtOnceAndOnAgainResumesTheLoopWithoutTheStart) {
  Start();
  // One second of frames takes the engine past its start clip and into the loop.
  Work(60, true);
  ASSERT_EQ(engine().clip, "engineWork");
  gm().PlayShredderSfx();
  gm().PlayMagnetHoldSfx();
  lw.hud().ToggleSoundEffect();
  EXPECT_EQ(lw.store().GetInt("isSoundOn", -1), 0);
  EXPECT_EQ(lw.hud().effectSoundDisplayer->sprite, "ui/sound_off");
  EXPECT_FALSE(engine().isPlaying());
  EXPECT_FALSE(gm().shredderSpeaker->isPlaying());
  EXPECT_FALSE(gm().magnetHoldSpeaker->isPlaying());
  // Work calls go on arriving while sound is off and must not bring the engine back.
  Work(10, false);
  EXPECT_FALSE(engine().isPlaying());
  // Both counts are taken after the silent frames, so the increases below come from turning sound
  // on again.
  int plays = engine().playCount;
  int clicks = gm().uiSoundEffect->playCount;
  lw.hud().ToggleSoundEffect();
  EXPECT_EQ(lw.store().GetInt("isSoundOn", -1), 1);
  EXPECT_EQ(gm().uiSoundEffect->playCount, clicks + 1) << "turning on clicks";
  // State 1 alone is sent, without a 0 before it. The clip was engineWork already, so the count is
  // what proves that it was started again.
  Work(1, false);
  EXPECT_EQ(engine().clip, "engineWork");
  EXPECT_TRUE(engine().loop);
  EXPECT_EQ(engine().playCount, plays + 1);
}

TEST_F(AudioLevel, TheVibrationToggleStoresSwitchesTheMagnetAndAlwaysBuzzesOnce) {
  Start();
  int clicks = gm().uiSoundEffect->playCount;
  // The vibration device is reached through a free function and not through the level, so the test
  // compares against a starting count and not against 0.
  int buzzes = Vibration().defaultCount;
  lw.hud().ToggleVibration();
  EXPECT_EQ(lw.store().GetInt("isVibrationOn", -1), 0);
  EXPECT_EQ(lw.hud().vibrationDisplayer->sprite, "ui/vibration_off");
  EXPECT_FALSE(gm().magnet->isVibrationOn);
  EXPECT_EQ(Vibration().defaultCount, buzzes + 1) << "turned off, still one buzz";
  EXPECT_EQ(gm().uiSoundEffect->playCount, clicks + 1);
  lw.hud().ToggleVibration();
  EXPECT_EQ(lw.store().GetInt("isVibrationOn", -1), 1);
  EXPECT_EQ(lw.hud().vibrationDisplayer->sprite, "ui/vibration_on");
  EXPECT_TRUE(gm().magnet->isVibrationOn);
  EXPECT_EQ(Vibration().defaultCount, buzzes + 2);
}

}  // namespace
}  // namespace mp::test
