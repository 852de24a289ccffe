// Level start-up: which level is played at launch, debug and video mode, the stored
// progress and attempt keys, the loading panel, the replayed upgrades, the level's goal.
#include <gtest/gtest.h>

#include "game/flow/Analytics.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

// ------------------------------------------------------------ the level chosen at launch

TEST(StartupLevelChoice, EmptyStorePlaysLevelZeroWithDefaults) {
  LevelWorld lw;
  // The counter belongs to the process and earlier tests may have raised it, so only the
  // difference is compared.
  int analyticsBefore = analytics::initializeCount();
  lw.Start(0);
  EXPECT_EQ(lw.world().activeSceneIndex(), 0);
  EXPECT_EQ(lw.gm().currentMoney, 0);
  EXPECT_TRUE(lw.gm().isSoundOn);
  EXPECT_TRUE(lw.gm().isMusicOn);
  // The default of -1 tells a missing key from a stored 0, which matters most for lastPlayedLevel,
  // where 0 is the expected value.
  EXPECT_EQ(lw.store().GetInt("lvl0attempt", -1), 1);
  EXPECT_EQ(lw.store().GetInt("lastPlayedLevel", -1), 0);
  EXPECT_TRUE(lw.gm().shouldOpenLoading);
  EXPECT_TRUE(lw.hud().LoadingPanel()->activeSelf());
  EXPECT_TRUE(scrGameManager::isGameStarted);
  EXPECT_EQ(analytics::initializeCount(), analyticsBefore + 1);
}

TEST(StartupLevelChoice, StoredLevelResumesAtLaunchOnlyOncePerProcess) {
  LevelWorld lw;
  lw.store().SetInt("lastPlayedLevel", 5);
  lw.Start(0);  // the host opens build index 0; the resume switches at the frame's end
  lw.Frame();
  EXPECT_EQ(lw.world().activeSceneIndex(), 5);
  EXPECT_EQ(lw.gm().currentLevelID, 5);
  EXPECT_EQ(lw.store().GetInt("lastPlayedLevel", -1), 5);
  EXPECT_EQ(lw.store().GetInt("lvl5attempt", 0), 1);
  // The doorway level neither counted an attempt nor stored itself.
  EXPECT_FALSE(lw.store().HasKey("lvl0attempt"));

  // A later start of level 0 in the same process plays level 0.
  lw.world().LoadScene(0);
  // The store still names level 5 when this load is asked for, so a second resume would lead back
  // there. Level 0 stays instead and overwrites the key with 0.
  lw.Frames(2);
  EXPECT_EQ(lw.world().activeSceneIndex(), 0);
  EXPECT_EQ(lw.store().GetInt("lastPlayedLevel", -1), 0);
}

TEST(StartupLevelChoice, StoredLevelThatNamesNoLevelPlaysTheLevelAtHand) {
  LevelWorld lw(4);
  // The world is built with 4 here, and 9 names none of its levels. The bad value must be reported
  // and passed over, without a scene switch.
  lw.store().SetInt("lastPlayedLevel", 9);
  lw.Start(0);
  lw.Frame();
  EXPECT_EQ(lw.world().activeSceneIndex(), 0);
  EXPECT_TRUE(lw.log().Contains("stored lastPlayedLevel 9 is not a level"));
  EXPECT_TRUE(lw.gm().remoteConfigTaskCompletion) << "the ad settings loader still runs";
}

TEST(StartupLevelChoice, DebugModePlaysTheLevelWithStartingMoneyAndNoLoader) {
  LevelWorld lw;
  // Both stored values are bait: without debug mode, level 5 would be resumed and 300 would become
  // the current money.
  lw.store().SetInt("lastPlayedLevel", 5);
  lw.store().SetFloat("Money", 300);
  lw.plan(0).setUp = [](scrGameManager& g) {
    g.isDebug = true;
    g.startingMoney = 4242;
  };
  lw.Start(0);
  lw.Frame();
  EXPECT_EQ(lw.world().activeSceneIndex(), 0);
  EXPECT_EQ(lw.gm().currentMoney, 4242);
  // This flag stands for the loader having run, as the test for a stored level that names none
  // expects it to be true.
  EXPECT_FALSE(lw.gm().remoteConfigTaskCompletion) << "StartGameAsync is not started";
  EXPECT_EQ(lw.store().GetFloat("Money", 0), 300) << "debug money is not stored";
}

// ------------------------------------------------------------ first frame

TEST(StartupFirstFrame, ReadsTheSceneAndTheSettings) {
  LevelWorld lw;
  lw.store().SetFloat("Money", 125.5f);
  // Only the music key is written. The sound key stays absent, so the check for isSoundOn covers
  // the default of on.
  lw.store().SetInt("isMusicOn", 0);
  lw.store().SetInt("complatedLevelCount", 4);
  GameObject& music = lw.world().CreateObject("Music");
  // The static backgroundSpeaker points at a component of this object, so the object must outlive
  // the scene load that Start performs.
  music.dontDestroyOnLoad = true;
  scrGameManager::backgroundSpeaker = &music.AddComponent<AudioSource>();
  // A volume above zero, so that muting shows as a change.
  scrGameManager::backgroundSpeaker->volume = 0.12f;
  lw.Start(2);
  scrGameManager& g = lw.gm();

  EXPECT_EQ(g.currentLevelID, 2);
  EXPECT_EQ(g.currentMoney, 125.5f);
  EXPECT_EQ(g.complatedLevelCount, 4);
  EXPECT_TRUE(g.isSoundOn);
  EXPECT_FALSE(g.isMusicOn);
  EXPECT_EQ(scrGameManager::backgroundSpeaker->volume, 0) << "music off mutes the music";
  EXPECT_EQ(lw.world().time.targetFrameRate, 300);
  EXPECT_EQ(Tweens().capacity(), 30000);
  EXPECT_FALSE(lw.Obj("MoneyDevice").activeSelf());
  EXPECT_FALSE(lw.Obj("Canvas/JoystickHolder/Joystick").activeSelf());
  // Both ends of the set-up camera path are taken from the same first-frame position, which is why
  // SetupCamera does not move the camera.
  EXPECT_EQ(g.cameraMinPos, LevelWorld::kCameraStart);
  EXPECT_EQ(g.camMaxPosition, LevelWorld::kCameraStart);
  EXPECT_EQ(g.magnetStartingScale, vec3(1.5f));
  EXPECT_EQ(g.waveEffectStartingScale, vec3(2));
  EXPECT_EQ(g.pufEffectPowerUpgrade.get(), lw.Obj("PowerPuff").GetComponent<ParticleSystem>());
  EXPECT_EQ(g.pufEffectLengthUpgrade.get(), lw.Obj("LengthPuff").GetComponent<ParticleSystem>());
}

TEST(StartupFirstFrame, CreatesTheLevelAudioSources) {
  LevelWorld lw;
  lw.Start(0);
  scrGameManager& g = lw.gm();
  // The lines below dereference these sources, so the test has to stop here if one is missing.
  ASSERT_TRUE(g.shredderSpeaker && g.magnetHoldSpeaker && g.engineSpeaker && g.uiSoundEffect);
  EXPECT_EQ(g.shredderSpeaker->clip, "shredder");
  EXPECT_EQ(g.engineSpeaker->clip, "engine");
  EXPECT_EQ(g.shredderSpeaker->volume, 0.5f) << "copies keep their template's settings";
  EXPECT_NE(g.shredderSpeaker.get(), lw.database.shredderSpeaker.get())
      << "a copy, not the template";
  EXPECT_EQ(g.uiSoundEffect->clip, "click");
  EXPECT_EQ(g.uiSoundEffect->volume, 0.7f);
  EXPECT_FALSE(g.uiSoundEffect->playOnAwake);
}

TEST(StartupFirstFrame, ForkLiftLevelIsAlsoAWreckingBallLevel) {
  LevelWorld lw;
  // Sets the forklift flag alone. The wrecking ball flag must be derived from it during start-up
  // and handed on to the magnet and its controller.
  lw.plan(0).setUp = [](scrGameManager& g) { g.isForkLift = true; };
  lw.Start(0);
  EXPECT_TRUE(lw.gm().isWreckingBall);
  EXPECT_TRUE(lw.gm().magnetController->isWreckingBall);
  EXPECT_TRUE(lw.gm().magnet->isWreckingBall);
}

TEST(StartupFirstFrame, MissingReferencesAreLoggedNotFatal) {
  LevelWorld lw;
  // Clears the references before the level starts, so that each use during start-up meets a null.
  lw.plan(0).setUp = [](scrGameManager& g) {
    g.magnet = nullptr;
    g.magnetController = nullptr;
    g.waveEffect = nullptr;
    g.prefabDatabase = nullptr;
    g.moneyMultiplierDevice = nullptr;
  };
  lw.Start(0);
  // Runs past the longest loading time, about 2.5 s, so that work done after the panel closes also
  // meets the missing references.
  lw.Step(3);
  for (const char* field :
       {"magnet", "magnetController", "waveEffect", "prefabDatabase", "moneyMultiplierDevice"})
    EXPECT_TRUE(lw.log().Contains(std::string("scrGameManager: ") + field + " is not set"))
        << field;
  // 57 is 95 percent of 60 points. The goal is set in the deferred part of the start, so reaching
  // it shows that the nulls did not end the sequence early.
  EXPECT_EQ(lw.gm().pointRequiredForLevel, 57) << "the rest of the start-up still ran";
}

// ------------------------------------------------------------ attempts and level number M

struct AttemptCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and hold only
  // characters that GoogleTest accepts in names.
  const char* name;
  int buildIndex;
  bool wonBefore;
  // Stored in every case, but it becomes the level number only when the level was won before.
  int completed;
  // With 0 the key is left out of the store altogether, as on a first start.
  int storedAttempts;
  const char* key;  // the attempt key counted
  bool loading;     // shouldOpenLoading
};

class StartupAttempts : public ::testing::TestWithParam<AttemptCase> {};

TEST_P(StartupAttempts, CountsUnderLevelNumberM) {
  const AttemptCase& c = GetParam();
  LevelWorld lw;
  // "lvl4" marks level 4 as won. It is a different key from "lvl4attempt", which counts starts,
  // and from "4", which records the trailer.
  if (c.wonBefore) lw.store().SetInt("lvl" + std::to_string(c.buildIndex), 1);
  lw.store().SetInt("complatedLevelCount", c.completed);
  if (c.storedAttempts) lw.store().SetInt(c.key, c.storedAttempts);
  lw.Start(c.buildIndex);
  // For a won level 4 with 7 completed levels the number is 7, so "lvl7attempt" goes from 0 to 1.
  // A level not yet won counts under its own build index.
  EXPECT_EQ(lw.store().GetInt(c.key, 0), c.storedAttempts + 1);
  // The panel opens when no attempt was stored under that number or when the level was won before.
  // So one stored attempt gives false for a new level, while three still give true for a won one.
  EXPECT_EQ(lw.gm().shouldOpenLoading, c.loading);
  EXPECT_EQ(lw.gm().LevelNumber(), c.wonBefore ? c.completed : c.buildIndex);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupAttempts,
    ::testing::Values(AttemptCase{"FirstStartOfANewLevel", 4, false, 2, 0, "lvl4attempt", true},
                      AttemptCase{"RetryOfANewLevel", 4, false, 2, 1, "lvl4attempt", false},
                      AttemptCase{"WonLevelCountsUnderCompleted", 4, true, 7, 0, "lvl7attempt",
                                  true},
                      AttemptCase{"WonLevelAlwaysShowsLoading", 4, true, 7, 3, "lvl7attempt", true},
                      AttemptCase{"LevelZeroRetry", 0, false, 0, 5, "lvl0attempt", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ the deferred start

TEST(StartupDeferred, WaitsForTheHudOneFrameAtATime) {
  LevelWorld lw;
  lw.plan(0).withHud = false;
  lw.Start(0);
  // Several frames show that the deferred start keeps waiting and does not give up after one try.
  lw.Frames(3);
  EXPECT_EQ(lw.gm().pointRequiredForLevel, 0) << "nothing after the wait has run";
  EXPECT_EQ(lw.gm().currentGameTime, 0) << "no HUD, no game time";
  EXPECT_FALSE(lw.gm().moneyPool);

  GameObject& canvas = lw.world().CreateObject("LateCanvas");
  // A bare canvas manager without child objects is enough to end the wait.
  canvas.AddComponent<scrCanvasManager>();
  lw.Frame();
  EXPECT_EQ(lw.gm().pointRequiredForLevel, 57);
  EXPECT_TRUE(lw.gm().moneyPool);
}

TEST(StartupDeferred, GoalIsNinetyFivePercentOfAllJunkPoints) {
  // The points are summed and multiplied by 0.95: 10 + 20 + 30 = 60 gives 57, and 2.5 + 2.5 = 5
  // gives 4.75. A level without junk has a goal of 0.
  for (auto [points, goal] : std::vector<std::pair<std::vector<float>, float>>{
           {{10, 20, 30}, 57.0f}, {{}, 0.0f}, {{1}, 0.95f}, {{2.5f, 2.5f}, 4.75f}}) {
    LevelWorld lw;
    lw.plan(0).junkPoints = points;
    lw.Start(0);
    // 0.95 has no exact float form, so the comparison allows a few units of rounding.
    EXPECT_FLOAT_EQ(lw.gm().pointRequiredForLevel, goal) << points.size() << " items";
    EXPECT_FLOAT_EQ(lw.hud().progressBar->maxValue, goal);
  }
}

TEST(StartupDeferred, SizesTheGasBarAndCopiesThePower) {
  LevelWorld lw;
  lw.plan(0).setUp = [](scrGameManager& g) { g.power = 17; };
  lw.Start(0);
  EXPECT_EQ(lw.hud().gasBar->maxValue, 30);
  EXPECT_EQ(lw.hud().gasBar->value, 10);
  EXPECT_EQ(lw.gm().magnet->power, 17);
  ASSERT_TRUE(lw.gm().moneyPool);
}

TEST(StartupDeferred, WreckingBallKeepsItsOwnPower) {
  LevelWorld lw;
  lw.plan(0).setUp = [](scrGameManager& g) {
    g.isWreckingBall = true;
    g.power = 17;
    // Differs from the manager's 17, so copying the power would show. The copy must be left out
    // for a wrecking ball.
    g.magnet->power = 3;
  };
  lw.Start(0);
  EXPECT_EQ(lw.gm().magnet->power, 3);
}

TEST(StartupDeferred, ReplaysStoredUpgradesPermanentFirstInListOrder) {
  // Each stored level is replayed as that many single calls: 2 for gasTank, then 3 for power and 1
  // for length, six in all. The order comes from the upgrade lists, with the permanent list first.
  LevelWorld lw;
  lw.store().SetInt("gasTank", 2);
  lw.store().SetInt("power", 3);
  lw.store().SetInt("length", 1);
  lw.inLevelA.currentLevel = 9;  // what the asset kept from an earlier level
  lw.Start(0);
  EXPECT_EQ(FakeUpgrade::Calls(),
            (std::vector<std::string>{"gasTank replay", "gasTank replay", "power replay",
                                      "power replay", "power replay", "length replay"}));
  EXPECT_EQ(lw.perma.currentLevel, 2);
  // 3 and not 12, so the level left in the asset is reset before the replay and not added to.
  EXPECT_EQ(lw.inLevelA.currentLevel, 3);
  EXPECT_EQ(lw.inLevelB.currentLevel, 1);
  // Cost text: base + per level x L, thousands above 1000.
  EXPECT_EQ(lw.hud().permaUpgradeList[0].costDisplayer->text, "1.50K$");
  EXPECT_EQ(lw.hud().upgradeList[0].costDisplayer->text, "250$");
  EXPECT_EQ(lw.hud().upgradeList[1].costDisplayer->text, "62.5$");
}

TEST(StartupDeferred, OutOfRangeStoredUpgradeLevelsAreClamped) {
  LevelWorld lw;
  // One value below and one above the accepted range of 0 to 10000. As every level is replayed by
  // a call of its own, the upper bound also keeps the start from running two billion calls.
  lw.store().SetInt("power", -4);
  lw.store().SetInt("length", 2000000000);
  lw.Start(0);
  EXPECT_EQ(lw.inLevelA.currentLevel, 0);
  EXPECT_EQ(lw.inLevelB.currentLevel, 10000);
  EXPECT_TRUE(lw.log().Contains("stored level -4 of upgrade \"power\" is out of range; using 0"));
}

TEST(StartupDeferred, VideoModeStartsFullWithTheHudHidden) {
  LevelWorld lw;
  lw.store().SetFloat("Money", 100);
  lw.plan(3).setUp = [](scrGameManager& g) { g.isVideoMode = true; };
  lw.Start(3);
  // Outlasts any loading time, so the missing trailer key is not just a trailer that has yet to
  // start.
  lw.Step(4);
  scrGameManager& g = lw.gm();
  EXPECT_EQ(g.currentGas, 500);
  // The sum 1000099 is a whole number small enough for a float to hold exactly, so plain equality
  // works.
  EXPECT_EQ(g.currentMoney, 100 + 999999);
  EXPECT_EQ(lw.store().GetFloat("Money", 0), 100) << "the bonus is not stored";
  for (const char* hidden : {"Canvas/InGameUI", "Canvas/OutGameUI", "Canvas/SettingButton",
                             "Canvas/MoneyHolder", "Canvas/GasHolder"})
    EXPECT_FALSE(lw.Obj(hidden).activeSelf()) << hidden;
  EXPECT_FALSE(lw.store().HasKey("3")) << "no trailer in video mode";
}

// ------------------------------------------------------------ the loading panel

TEST(StartupLoading, CraneLevelCutsTheLoadingBarShort) {
  LevelWorld lw;
  lw.Start(3);  // first start: the panel opens, then the deferred start cuts it to 0.1 s
  GameObject& panel = *lw.hud().LoadingPanel();
  EXPECT_TRUE(panel.activeSelf());
  lw.Step(0.1f);
  // One more frame after the 0.1 s lets the bar's end be handled, whichever way the time rounds.
  lw.Frame();
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(lw.hud().loadingSlider->value, 1);
  EXPECT_TRUE(lw.hud().isTrailerStarted);
  EXPECT_EQ(lw.store().GetInt("3", 0), 1) << "the loading finish started the trailer";
}

TEST(StartupLoading, WreckingBallAndForkLiftLevelsShowItForTheFullTime) {
  for (bool forkLift : {false, true}) {
    LevelWorld lw;
    // Sets exactly one of the two flags in each pass, so each kind of level is tried by its own
    // setting.
    lw.plan(3).setUp = [forkLift](scrGameManager& g) {
      g.isWreckingBall = !forkLift;
      g.isForkLift = forkLift;
    };
    lw.Start(3);
    GameObject& panel = *lw.hud().LoadingPanel();
    // The panel is open at 2.4 s and closed at 2.6 s, which brackets the full loading time without
    // fixing the exact frame.
    lw.Step(2.4f);
    EXPECT_TRUE(panel.activeSelf()) << "forklift " << forkLift;
    EXPECT_FALSE(lw.hud().isTrailerStarted);
    lw.Step(0.2f);
    EXPECT_FALSE(panel.activeSelf()) << "forklift " << forkLift;
    EXPECT_TRUE(lw.hud().isTrailerStarted);
  }
}

TEST(StartupLoading, RetryWithoutLoadingStartsTheTrailerFromTheDeferredStart) {
  LevelWorld lw;
  // One stored attempt makes this a retry, so no loading bar is there to start the trailer when it
  // finishes.
  lw.store().SetInt("lvl3attempt", 1);
  lw.Start(3);
  EXPECT_FALSE(lw.gm().shouldOpenLoading);
  EXPECT_FALSE(lw.hud().LoadingPanel()->activeSelf());
  EXPECT_EQ(lw.store().GetInt("3", 0), 1) << "the trailer ran from the deferred start";
  // The two ways into the trailer can be told apart: it runs in both, but this flag is set only
  // when the end of the loading bar asks for it.
  EXPECT_FALSE(lw.hud().isTrailerStarted) << "the HUD did not request it";
}

}  // namespace
}  // namespace mp::test
