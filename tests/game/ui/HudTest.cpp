// The HUD: its first frame (settings, level label, money label), the frame-rate figure, the
// full notice, the loading bar and its cut-short, the low-gas pulse, the start interface,
// the settings panel, the offer button's labels and the relays.
#include <gtest/gtest.h>

#include "game/common/MoneyText.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

// A level started before (no loading panel) whose trailer has run (none now).
void QuietLevel(LevelWorld& lw, int level = 3) {
  // For level 3 the two keys are "lvl3attempt" and plain "3". They must be in the store before
  // Start, and so must any other stored value a test wants the first frame to show.
  lw.store().SetInt("lvl" + std::to_string(level) + "attempt", 1);
  lw.store().SetInt(std::to_string(level), 1);
  lw.Start(level);
}

// ------------------------------------------------------------ first frame

TEST(HudFirstFrame, LevelLabelFollowsTheBuildIndexUntilTheLoopIsFinished) {
  struct Case {
    int loopFinished, completed, buildIndex;
    const char* label;
  };
  // Until the loop is finished the label is the build index plus one, whatever the completed
  // count: index 0 with 7 completed gives Level 1. Afterwards it is the completed count plus one,
  // whatever the index: 7 gives Level 8 for both 2 and 5.
  for (Case c : {Case{0, 0, 2, "Level 3"}, Case{0, 7, 0, "Level 1"}, Case{1, 7, 2, "Level 8"},
                 Case{1, 7, 5, "Level 8"}, Case{1, 0, 4, "Level 1"}}) {
    LevelWorld lw;
    // For 0 the key is left out of the store, so those cases also cover its default.
    if (c.loopFinished) lw.store().SetInt("isGameLoopFinished", c.loopFinished);
    lw.store().SetInt("complatedLevelCount", c.completed);
    QuietLevel(lw, c.buildIndex);
    EXPECT_EQ(lw.hud().currentLevelDisplayer->text, c.label)
        << c.loopFinished << "/" << c.completed << "/" << c.buildIndex;
    EXPECT_EQ(lw.hud().isGameLoopFinished, c.loopFinished);
    EXPECT_EQ(lw.hud().complatedLevelCount, c.completed);
  }
}

TEST(HudFirstFrame, MoneyLabelShowsTheStoredMoney) {
  struct Case {
    float money;
    const char* label;
  };
  // Up to 1000 the amount is cut to whole dollars and not rounded, so 999.99 stays $999. Anything
  // above 1000, even 1000.4, changes to thousands with two decimals.
  for (Case c :
       {Case{2500, "$2.50K"}, Case{999.9f, "$999"}, Case{1000, "$1000"}, Case{1000.4f, "$1.00K"},
        Case{0, "$0"}, Case{1234, "$1.23K"}, Case{999.99f, "$999"}}) {
    LevelWorld lw;
    lw.store().SetFloat("Money", c.money);
    QuietLevel(lw);
    EXPECT_EQ(lw.hud().moneyDisplayer->text, c.label) << c.money;
  }
}

TEST(HudFirstFrame, ReadsTheSettingsAndResetsTheNotices) {
  LevelWorld lw;
  lw.store().SetInt("isSoundOn", 0);
  lw.store().SetInt("isVibrationOn", 7);  // only 1 means on
  // Leaves an old notice and a half-filled bar in the HUD, so the checks below prove a reset and
  // not just untouched defaults.
  lw.plan(3).extra = [](World& w) {
    auto& h = *w.FindPath("Canvas")->GetComponent<scrCanvasManager>();
    h.fullTextDisplayer->text = "FULL";
    h.progressBar->SetMaxValue(10);
    h.progressBar->SetValue(5);
  };
  QuietLevel(lw);
  EXPECT_FALSE(lw.hud().isSoundOn);
  // Nothing is stored for music, so this is the default: on.
  EXPECT_TRUE(lw.hud().isMusicOn);
  EXPECT_FALSE(lw.hud().isVibrationOn);
  EXPECT_EQ(lw.hud().fullTextDisplayer->text, "");
  EXPECT_FALSE(lw.hud().alertSymbol->activeSelf());
  EXPECT_EQ(lw.hud().progressBar->value, 0);
  EXPECT_FALSE(lw.hud().tapToRetryLabel->activeSelf());
}

TEST(MoneyAndCostText, Formats) {
  EXPECT_EQ(MoneyText(2500), "$2.50K");
  EXPECT_EQ(CostText(1000), "1000$");
  EXPECT_EQ(CostText(1000.5f), "1.00K$");
  EXPECT_EQ(CostText(150), "150$");
  // Unlike the money label, a cost below 1000 keeps its decimals, and the dollar sign comes last.
  EXPECT_EQ(CostText(62.5f), "62.5$");
  EXPECT_EQ(CostText(1250), "1.25K$");
  EXPECT_EQ(CostText(0.1f), "0.1$");
}

// ------------------------------------------------------------ frame rate

TEST(HudFrameRate, ReadsTooHighUntilTheRingIsFullThenTheSteadyRate) {
  LevelWorld lw;
  QuietLevel(lw);  // the first frame has written one sample of 1/60 s
  // The rate is 50 divided by the sum of a ring of 50 frame times. With one sample in it that is
  // 50 / (1/60) = 3000.
  EXPECT_EQ(lw.hud().fpsDisplayer->text, "3000");
  lw.Frames(48);
  // 49 samples are in now, so the figure is still slightly high: 50 x 60 / 49 is about 61.
  EXPECT_NE(lw.hud().fpsDisplayer->text, "60");
  lw.Frame();
  EXPECT_EQ(lw.hud().fpsDisplayer->text, "60");
  // Two more turns around the ring; replacing old samples with equal ones must not move the
  // figure.
  lw.Frames(100);
  EXPECT_EQ(lw.hud().fpsDisplayer->text, "60");
  // 150 frames in all, so the index has come back to 0.
  EXPECT_EQ(lw.hud().lastFrameIndex, (1 + 48 + 1 + 100) % 50);
}

TEST(HudFrameRate, ZeroSumShowsZeroInsteadOfInfinity) {
  LevelWorld lw(6, 0.0f);  // paused frames: every frame time is 0
  QuietLevel(lw);
  lw.Frames(3);
  EXPECT_EQ(lw.hud().fpsDisplayer->text, "0");
}

TEST(HudFrameRate, RoundsHalvesToEven) {
  // One sample of 4 s and 49 of 0: 50 / 4 = 12.5 frames a second, shown as 12.
  LevelWorld lw;
  QuietLevel(lw);
  // Raises the cap on a frame's time, so that the 4 s frame below counts in full.
  lw.world().time.maximumDeltaTime = 10;
  // Clears the samples left by the start, so that the 4 s frame is the whole sum.
  lw.hud().frameDeltaTimeArray.fill(0);
  lw.world().Frame(4);
  EXPECT_EQ(lw.hud().fpsDisplayer->text, "12");
}

// ------------------------------------------------------------ notices and warning

TEST(HudNotices, FullNoticeShowsAndClears) {
  LevelWorld lw;
  QuietLevel(lw);
  // Called by its name, which also covers the lookup that a direct call would skip.
  World::CallOperation(lw.hud(), "DisplayFull");
  EXPECT_EQ(lw.hud().fullTextDisplayer->text, "FULL");
  lw.hud().ClearFullText();
  EXPECT_EQ(lw.hud().fullTextDisplayer->text, "");
}

TEST(HudNotices, ManyLowGasCallsStartOnePulse) {
  LevelWorld lw;
  QuietLevel(lw);
  Transform& alert = lw.hud().alertSymbol->transform();
  // 90 calls over 1.5 s, one before each frame, so most of them arrive while a pulse is already
  // running.
  for (int i = 0; i < 90; ++i) {
    lw.hud().EnableLowGasWarning();
    lw.Frame();
  }
  EXPECT_TRUE(lw.hud().alertSymbol->activeSelf());
  EXPECT_EQ(Tweens().ActiveCount(alert), 1);
  // A second pulse started from an enlarged symbol would pass the limit: 1.2 x 1.2 is 1.44.
  EXPECT_LE(alert.localScale().x, 1.2f + 1e-5f) << "pulses between 1 and 1.2, never compounding";

  lw.hud().DisableLowGasWarning();
  EXPECT_FALSE(lw.hud().alertSymbol->activeSelf());
  EXPECT_EQ(Tweens().ActiveCount(alert), 0);
  // Copied once the warning is off; half a second later a tween still alive would have moved the
  // scale away from it.
  vec3 stopped = alert.localScale();
  lw.Step(0.5f);
  EXPECT_EQ(alert.localScale(), stopped) << "the scale stays where the pulse stopped";
}

// ------------------------------------------------------------ loading bar

TEST(HudLoading, FullBarFinishesAfterTwoAndAHalfSecondsAndStartsTheTrailerOnce) {
  LevelWorld lw;
  QuietLevel(lw);
  // QuietLevel marked the trailer as already run. With the mark removed, finding it again at the
  // end shows that the loading bar's completion wrote it.
  lw.store().DeleteKey("3");
  lw.hud().EnableLoading();
  GameObject& panel = *lw.hud().LoadingPanel();
  EXPECT_TRUE(panel.activeSelf());
  // Half of the 2.5 s, so a linear bar stands at 0.5. The next step brings the total to 2.55 s,
  // just past the end.
  lw.Step(1.25f);
  EXPECT_NEAR(lw.hud().loadingSlider->value, 0.5f, 0.02f) << "linear";
  lw.Step(1.3f);
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_TRUE(lw.hud().isTrailerStarted);
  EXPECT_EQ(lw.store().GetInt("3", 0), 1);
}

TEST(HudLoading, CutShortFinishesInATenthAndTheLongCompletionNeverRuns) {
  LevelWorld lw;
  QuietLevel(lw);
  lw.hud().EnableLoading();
  lw.Step(0.5f);
  lw.hud().DisableLoading();
  lw.Step(0.1f);
  // One more frame, so that the finish does not hang on how 0.1 s divides into frames.
  lw.Frame();
  GameObject& panel = *lw.hud().LoadingPanel();
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_EQ(lw.hud().loadingSlider->value, 1);
  EXPECT_TRUE(lw.hud().isTrailerStarted);
  // Were the 2.5 s completion still coming, it would hide a shown panel again.
  panel.SetActive(true);
  // Goes well past the moment, 2.5 s after EnableLoading, at which the uncut bar would have
  // completed.
  lw.Step(3);
  EXPECT_TRUE(panel.activeSelf());
}

TEST(HudLoading, DisableWithThePanelHiddenIsANoOp) {
  LevelWorld lw;
  QuietLevel(lw);
  // A value between the ends shows that the bar is neither rushed to 1 nor set back to 0.
  lw.hud().loadingSlider->SetValue(0.3f);
  lw.hud().DisableLoading();
  lw.Step(0.5f);
  EXPECT_EQ(lw.hud().loadingSlider->value, 0.3f);
  EXPECT_FALSE(lw.hud().isTrailerStarted);
}

// ------------------------------------------------------------ start interface and settings

TEST(HudStartInterface, HideAndShowTogether) {
  LevelWorld lw;
  QuietLevel(lw);
  const char* parts[] = {"Canvas/OutGameUI", "Canvas/PermaUpgradeButton", "Canvas/GasHolder",
                         "Canvas/MoneyHolder"};
  lw.hud().HideStartUI();
  for (const char* p : parts) EXPECT_FALSE(lw.Obj(p).activeSelf()) << p;
  lw.hud().ShowStartUI();
  for (const char* p : parts) EXPECT_TRUE(lw.Obj(p).activeSelf()) << p;
}

TEST(HudSettings, ButtonTogglesThePanelAndTheJoystickDuringPlay) {
  LevelWorld lw;
  lw.store().SetInt("isMusicOn", 0);
  QuietLevel(lw);
  GameObject& stick = lw.Obj("Canvas/JoystickHolder/Joystick");
  // An active InGameUI is what makes the settings panel treat the level as in play. The test sets
  // it, and the joystick, without starting play.
  lw.hud().InGameUI->SetActive(true);
  stick.SetActive(true);
  GameObject& button = lw.Obj("Canvas/SettingButton");
  // The click is asserted, so a button that takes no tap stops the test here and not at a later,
  // misleading check.
  ASSERT_TRUE(UiEvents(lw.world()).Click(button));
  EXPECT_TRUE(lw.hud().settingsPanel->activeSelf());
  EXPECT_FALSE(stick.activeSelf());
  EXPECT_EQ(lw.hud().effectSoundDisplayer->sprite, "ui/sound_on");
  // Only music was stored as off, so its icon alone differs; the other two settings fall back to
  // on.
  EXPECT_EQ(lw.hud().backgroundMusicDisplayer->sprite, "ui/sound_off");
  EXPECT_EQ(lw.hud().vibrationDisplayer->sprite, "ui/vibration_on");
  ASSERT_TRUE(UiEvents(lw.world()).Click(button));
  EXPECT_FALSE(lw.hud().settingsPanel->activeSelf());
  EXPECT_TRUE(stick.activeSelf());
}

TEST(HudSettings, OutsidePlayTheJoystickIsLeftAlone) {
  LevelWorld lw;
  QuietLevel(lw);
  GameObject& stick = lw.Obj("Canvas/JoystickHolder/Joystick");
  // InGameUI was not switched on here, so opening and closing the panel must leave the joystick as
  // it was.
  lw.hud().OpenSettings();
  lw.hud().CloseSettings();
  EXPECT_FALSE(stick.activeSelf()) << "hidden at start, and not shown by closing the panel";
}

// ------------------------------------------------------------ offer button and relays

TEST(HudOffer, LabelsNameTheOffer) {
  LevelWorld lw;
  QuietLevel(lw);
  // Both offers write to this one label, so the second call must replace the first text.
  Text& label = *lw.Obj("Canvas/GameOverPanel/FailAdsButton/Label").GetComponent<Text>();
  lw.hud().OpenFuelAd();
  EXPECT_EQ(label.text, "FILL TANK");
  lw.hud().OpenMoneyAd();
  EXPECT_EQ(label.text, "GET 3X");
}

TEST(HudRelays, ButtonsReachTheGameManager) {
  LevelWorld lw;
  QuietLevel(lw);
  // The give-up button sits inside InGameUI, which has to be shown before the button can take a
  // tap.
  lw.hud().InGameUI->SetActive(true);
  ASSERT_TRUE(UiEvents(lw.world()).Click(lw.Obj("Canvas/InGameUI/GiveUp")));
  EXPECT_TRUE(lw.gm().isGameOver);
  EXPECT_EQ(lw.gm().currentCondition, TriggerCondition::onLose);
  // This button belongs to the game-over panel, so the click depends on the loss just above having
  // shown it.
  ASSERT_TRUE(UiEvents(lw.world()).Click(lw.Obj("Canvas/GameOverPanel/Retry")));
  // No frame has run since the tap, so the load is requested but not yet carried out.
  EXPECT_TRUE(lw.world().isLoadPending());
}

}  // namespace
}  // namespace mp::test
