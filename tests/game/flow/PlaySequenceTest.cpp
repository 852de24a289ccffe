// The play sequence and the camera: the play button (once per load), the trailer (once per
// build index in the life of the store, auto-starting build index 0) and the camera stages.
#include <gtest/gtest.h>

#include <cmath>

#include "support/LevelWorld.h"

namespace mp::test {
namespace {

// Drives the play button, the trailer and the camera stages of scrGameManager in a simulated
// level, then reads the results from the interface objects, the camera and the store. Every test
// builds a new LevelWorld, writes the store keys and level set-up before Start, because start-up
// reads them, and then moves time on by frames. For level 3, "lvl3attempt" at 1 keeps the loading
// panel shut and "3" at 1 suppresses the trailer, so setting both leaves nothing running but what
// the test triggers. The timing checks poll the camera position once per frame through TimeWhen.
constexpr vec3 kLookout{33, 10, -46};

// Runs frames until `done` holds; the world time then, or -1 after `limit` seconds.
double TimeWhen(LevelWorld& lw, const std::function<bool()>& done, float limit = 10) {
  // The limit counts from the present world time, so each of several calls in a row gets its own
  // full window.
  double end = lw.world().time.time + limit;
  while (lw.world().time.time < end) {
    // The condition is tested before a frame is run, so one that already holds returns the present
    // time without moving on. A condition that comes true only in the frame that crosses the limit
    // is not seen and gives -1.
    if (done()) return lw.world().time.time;
    lw.Frame();
  }
  return -1;
}

bool Near(vec3 a, vec3 b) {
  // Positions come out of float interpolation, so exact equality would be too strict. A NaN
  // coordinate makes the comparison false, so a broken position does not count as near.
  return glm::distance(a, b) < 1e-3f;
}

// A level that has been started before, so the trailer is the only thing that may run.
void NoLoadingPanel(LevelWorld& lw, int level) {
  // Must run before Start, which reads the key. For level 3 it writes "lvl3attempt". It works only
  // for a level not yet won, since a won one shows the panel whatever its attempt count.
  lw.store().SetInt("lvl" + std::to_string(level) + "attempt", 1);
}

// ------------------------------------------------------------ the play button

TEST(PlayButton, ClickEnlargesTheButtonThenHandsOverToThePlayer) {
  LevelWorld lw;
  NoLoadingPanel(lw, 3);
  lw.store().SetInt("3", 1);  // no trailer
  lw.Start(3);
  // Opened by hand, so that the check after the click sees a real change.
  lw.hud().settingsPanel->SetActive(true);
  GameObject& button = lw.Obj("Canvas/OutGameUI/PlayHolder/PlayButton");
  ASSERT_TRUE(UiEvents(lw.world()).Click(button));
  EXPECT_TRUE(lw.gm().isPlayButtonWorking);
  EXPECT_TRUE(lw.hud().isPlayButtonPressed);
  EXPECT_FALSE(lw.hud().settingsPanel->activeSelf()) << "the relay closes the settings";

  // 0.1 s is halfway through the enlargement. The next step brings the total to 0.22 s, just past
  // its end, so the two steps bracket the moment of the hand-over.
  lw.Step(0.1f);
  EXPECT_FALSE(lw.hud().InGameUI->activeSelf()) << "waits for the 0.2 s enlargement";
  lw.Step(0.12f);
  EXPECT_TRUE(Near(lw.Obj("Canvas/OutGameUI/PlayHolder").transform().localScale(), vec3(1.2f)));
  EXPECT_TRUE(lw.hud().InGameUI->activeSelf());
  EXPECT_TRUE(lw.Obj("Canvas/JoystickHolder/Joystick").activeSelf());
  EXPECT_FALSE(lw.hud().OutGameUI->activeSelf());
  EXPECT_FALSE(lw.hud().permaUpgradeUI->activeSelf());
  EXPECT_FALSE(lw.hud().permaUpgradeButton->activeSelf());
}

TEST(PlayButton, SecondPressDoesNothing) {
  LevelWorld lw;
  NoLoadingPanel(lw, 3);
  lw.store().SetInt("3", 1);
  lw.Start(3);
  GameObject& button = lw.Obj("Canvas/OutGameUI/PlayHolder/PlayButton");
  Transform& holder = lw.Obj("Canvas/OutGameUI/PlayHolder").transform();
  UiEvents(lw.world()).Click(button);
  lw.Step(0.1f);
  // This click lands while the first enlargement is still running, when a second tween on the
  // holder could still be counted.
  UiEvents(lw.world()).Click(button);
  EXPECT_EQ(Tweens().ActiveCount(holder), 1) << "no second enlargement";
  // Long enough for a repeated enlargement to finish too. One that multiplied the scale again
  // would end at 1.44 and not at 1.2.
  lw.Step(0.5f);
  EXPECT_TRUE(Near(holder.localScale(), vec3(1.2f)));
}

TEST(PlayButton, ScriptedCallWithoutAPressedButtonStartsPlayAtOnce) {
  LevelWorld lw;
  NoLoadingPanel(lw, 3);
  lw.store().SetInt("3", 1);
  lw.Start(3);
  // With nothing selected there is no pressed button to enlarge. No time passes after the call, so
  // the interface must switch within the call itself.
  UiEvents(lw.world()).SetSelected(nullptr);
  World::CallOperation(lw.hud(), "PlayButton");
  EXPECT_TRUE(lw.hud().InGameUI->activeSelf());
  EXPECT_FALSE(lw.hud().OutGameUI->activeSelf());
}

// ------------------------------------------------------------ the trailer

TEST(Trailer, FirstLoadFliesToTheLookoutRestsAndReturns) {
  LevelWorld lw;
  NoLoadingPanel(lw, 3);
  lw.Start(3);
  // The key is already stored when Start returns, before the flight has ended.
  EXPECT_EQ(lw.store().GetInt("3", 0), 1);
  for (const char* hidden :
       {"Canvas/OutGameUI", "Canvas/PermaUpgradeButton", "Canvas/GasHolder", "Canvas/MoneyHolder"})
    EXPECT_FALSE(lw.Obj(hidden).activeSelf()) << hidden;
  EXPECT_EQ(lw.gm().firstPosition, LevelWorld::kCameraStart);

  double start = 0;
  // The three TimeWhen calls are chained: each begins at the time where the one before it
  // returned, so none may be moved or left out.
  double atLookout = TimeWhen(lw, [&] { return Near(lw.camera().position(), kLookout); });
  EXPECT_NEAR(atLookout - start, 0.5, 0.02);
  double leaves = TimeWhen(lw, [&] { return !Near(lw.camera().position(), kLookout); });
  EXPECT_NEAR(leaves - atLookout, 1.0, 0.04) << "rests a second at the lookout";
  double back =
      TimeWhen(lw, [&] { return Near(lw.camera().position(), LevelWorld::kCameraStart); });
  // 0.5 s out, 1 s of rest and 0.5 s back make 2 s.
  EXPECT_NEAR(back - start, 2.0, 0.04);
  EXPECT_TRUE(lw.hud().OutGameUI->activeSelf()) << "the start interface is back";
  EXPECT_TRUE(lw.Obj("Canvas/MoneyHolder").activeSelf());
  // Gives a wrongly started play sequence time to show itself.
  lw.Step(1);
  EXPECT_FALSE(lw.hud().InGameUI->activeSelf()) << "a level other than 0 waits for the button";
}

TEST(Trailer, RetryAndLaterLoadsShowNone) {
  LevelWorld lw;
  NoLoadingPanel(lw, 3);
  lw.Start(3);
  // Outlasts the 2 s trailer, so the restart happens from a settled level.
  lw.Step(2.5f);
  lw.gm().Restart();  // not won: the same level again
  lw.Frame();
  ASSERT_EQ(lw.world().activeSceneIndex(), 3);
  // A trailer would be resting at the lookout 1 s after the load, between 0.5 s and 1.5 s, so a
  // camera at its starting place shows that none ran.
  lw.Step(1);
  EXPECT_TRUE(Near(lw.camera().position(), LevelWorld::kCameraStart));
  EXPECT_TRUE(lw.hud().OutGameUI->activeSelf());
}

TEST(Trailer, VideoModeShowsNone) {
  LevelWorld lw;
  NoLoadingPanel(lw, 3);
  lw.plan(3).setUp = [](scrGameManager& g) { g.isVideoMode = true; };
  lw.Start(3);
  // Calls the trailer directly as well, so the refusal is checked in Trailer itself and not just
  // in the start-up path.
  lw.gm().Trailer();
  lw.Step(1);
  EXPECT_FALSE(lw.store().HasKey("3"));
  EXPECT_TRUE(Near(lw.camera().position(), LevelWorld::kCameraStart));
}

TEST(Trailer, BuildIndexZeroStartsPlayByItselfOnlyTheFirstTime) {
  LevelWorld lw;
  lw.Start(0);
  // The loading panel is not suppressed here. A level of this kind cuts it to about 0.1 s, so with
  // the 2 s trailer play starts at about 2.1 s.
  lw.Step(2.5f);
  EXPECT_TRUE(lw.hud().InGameUI->activeSelf());
  EXPECT_TRUE(lw.hud().isPlayButtonPressed);
  EXPECT_TRUE(lw.Obj("Canvas/JoystickHolder/Joystick").activeSelf());
  EXPECT_FALSE(lw.Obj("Canvas/JoystickHolder").activeSelf())
      << "the parent only in forklift levels";
  EXPECT_FALSE(lw.hud().OutGameUI->activeSelf());

  lw.gm().Restart();
  lw.Frame();
  lw.Step(3);
  EXPECT_FALSE(lw.hud().InGameUI->activeSelf()) << "later loads need the play button";
  EXPECT_TRUE(lw.hud().OutGameUI->activeSelf());
}

TEST(Trailer, ForkLiftAutoStartShowsTheJoystickParentToo) {
  LevelWorld lw;
  lw.plan(0).setUp = [](scrGameManager& g) { g.isForkLift = true; };
  lw.Start(0);
  // A forklift level keeps the loading panel for its full time, about 2.5 s, and the trailer adds
  // 2 s, so 2.5 s as in the crane level would be too short.
  lw.Step(5);
  EXPECT_TRUE(lw.Obj("Canvas/JoystickHolder").activeSelf());
  EXPECT_TRUE(lw.Obj("Canvas/JoystickHolder/Joystick").activeSelf());
}

// ------------------------------------------------------------ camera stages

TEST(CameraStages, PlaceTheCameraOnTheirPathWithTheRatioClamped) {
  struct Case {
    float val;
    float t;  // where on the stage's path the camera ends
  };
  // The arm stage ends where the hand stage begins, at ext, so the two paths join without a jump.
  const vec3 start = LevelWorld::kCameraStart, ext{0, 10, -20}, arm{0, 15, -30};
  struct Stage {
    const char* name;
    void (scrGameManager::*op)(float);
    vec3 from, to;
  };
  // The swing stage runs between two copies of the first-frame position: it never moves.
  for (Stage st : {Stage{"SetupCamera", &scrGameManager::SetupCamera, start, start},
                   Stage{"ExtentCameraForArm", &scrGameManager::ExtentCameraForArm, start, ext},
                   Stage{"ExtentCameraForHand", &scrGameManager::ExtentCameraForHand, ext, arm}}) {
    // Values outside 0 to 1 must stop at the path's ends, and NaN must count as 0, or it would
    // spread into the camera position. For example, the hand stage at 0.25 gives (0, 11.25,
    // -22.5).
    for (Case c : {Case{-0.5f, 0}, Case{0, 0}, Case{0.25f, 0.25f}, Case{1, 1}, Case{1.7f, 1},
                   Case{NAN, 0}}) {
      // A new world for each value keeps one case's camera position from carrying over into the
      // next.
      LevelWorld lw;
      NoLoadingPanel(lw, 3);
      lw.store().SetInt("3", 1);
      lw.Start(3);
      (lw.gm().*st.op)(c.val);
      EXPECT_TRUE(Near(lw.camera().position(), st.from + (st.to - st.from) * c.t))
          << st.name << "(" << c.val << ")";
    }
  }
}

TEST(CameraStages, DoNothingWithoutCameraFollow) {
  LevelWorld lw;
  NoLoadingPanel(lw, 3);
  lw.store().SetInt("3", 1);
  lw.Start(3);
  // Switched off after the start, so just the stage call is affected. With it on, a ratio of 1
  // would put the camera at (0, 10, -20).
  lw.gm().isCameraFollow = false;
  lw.gm().ExtentCameraForArm(1);
  EXPECT_TRUE(Near(lw.camera().position(), LevelWorld::kCameraStart));
}

}  // namespace
}  // namespace mp::test
