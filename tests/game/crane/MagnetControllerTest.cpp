// The crane controller: how the joystick turns into swing, tilt and reach, what the probes
// hold back, gas and engine state per frame, the wrecking-ball stop timer, the home drop and
// the finish / continue speed settings.
#include <gtest/gtest.h>

#include "game/crane/CraneLevel.h"

namespace mp::test {
namespace {

// Runs with the controller on, at CraneLevel's speeds of 10 degrees per second and limits of -90
// to 0 for the swing and -30 to 30 for the tilt. Tests that need other values change them after
// the start.
class CraneJoystick : public ::testing::Test {
 protected:
  void SetUp() override { level.Start(); }
  // Must equal CraneLevel's default frame time, since the expected angles and ratios are worked
  // out from it.
  float dt() const { return 1.0f / 60.0f; }
  // The stick held for `frames` frames (set every frame, as an input script does: the level's
  // menus may hide the stick, which drops its input).
  void Hold(float h, float v, int frames) {
    for (int i = 0; i < frames; ++i) {
      level.stick().SetAxes(h, v);
      level.Frame();
    }
  }
  CraneLevel level;
};

TEST_F(CraneJoystick, StartsAtHomeWithTheBoomAngleOfTheLevel) {
  EXPECT_FLOAT_EQ(level.controller().mainRot(), 0);
  EXPECT_FLOAT_EQ(level.controller().subRot(), 0);
  EXPECT_FLOAT_EQ(level.controller().powerScale(), 1.2f);
}

// The gas is read after the working frames, so anything burnt during the five centred frames would
// show as a difference.
TEST_F(CraneJoystick, ReleasedStickBurnsNoGasAndStopsTheEngineOnce) {
  Hold(1, 0, 3);
  EXPECT_TRUE(level.controller().isWorking());
  float gas = level.gm().currentGas;
  Hold(0, 0, 5);
  EXPECT_FALSE(level.controller().isWorking());
  EXPECT_FLOAT_EQ(level.gm().currentGas, gas);
}

// An input of 0.1 is too small to swing the crane but still counts as work, so gas falls although
// the angle stays 0.
TEST_F(CraneJoystick, SmallHorizontalInputWorksWithoutSwinging) {
  float gas = level.gm().currentGas;
  Hold(0.1f, 0, 10);
  EXPECT_FLOAT_EQ(level.controller().mainRot(), 0);
  EXPECT_TRUE(level.controller().isWorking());
  EXPECT_LT(level.gm().currentGas, gas);
}

// Unlike the horizontal axis, a vertical input of 0.1 in either direction does not count as work
// and burns nothing.
TEST_F(CraneJoystick, SmallVerticalInputNeitherTiltsNorWorks) {
  for (float v : {0.1f, -0.1f}) {
    float gas = level.gm().currentGas;
    Hold(0, v, 10);
    EXPECT_FLOAT_EQ(level.controller().subRot(), 0) << v;
    EXPECT_FALSE(level.controller().isWorking()) << v;
    EXPECT_FLOAT_EQ(level.gm().currentGas, gas) << v;
  }
}

// Out is negative: one frame gives 1.3 * 10 / 60 = 0.217 degrees, and sixty give 13. The way home
// gains 2 * 10 / 60 = 0.333 degrees in a frame.
TEST_F(CraneJoystick, SwingsOutAtOnePointThreeAndHomeAtTwiceTheSpeed) {
  Hold(1, 0, 1);
  EXPECT_NEAR(level.controller().mainRot(), -1.3f * 10 * dt(), 1e-5f);
  Hold(1, 0, 59);
  float out = level.controller().mainRot();
  EXPECT_NEAR(out, -13, 1e-3f);
  Hold(-1, 0, 1);
  EXPECT_NEAR(level.controller().mainRot(), out + 2 * 10 * dt(), 1e-4f);
  EXPECT_NEAR(level.controller().mainTransform->localEulerAngles().y,
              WrapDegrees(level.controller().mainRot()), 1e-2f);
}

// Stick down raises subRot: one second at 10 degrees per second gives 10. Ten more seconds would
// reach 110 but stop at the limit of 30, and a second of stick up brings it back to 20.
TEST_F(CraneJoystick, TiltsTheBoomBothWaysWithinItsLimits) {
  Hold(0, -1, 60);
  EXPECT_NEAR(level.controller().subRot(), 10, 1e-3f);
  Hold(0, -1, 600);
  EXPECT_FLOAT_EQ(level.controller().subRot(), 30);
  Hold(0, 1, 60);
  EXPECT_NEAR(level.controller().subRot(), 20, 1e-3f);
}

TEST_F(CraneJoystick, ExtendsArmThenHandAndRetractsInReverseOrder) {
  scrMagnetController& c = level.controller();
  // The narrow limit and high speed use up the swing in about five frames (130 degrees per second
  // over 10 degrees), leaving the rest of the 150 frames for the arm and then the hand.
  c.mainTransformLimits = {-10, 0};
  c.mainTransformSpeed = 100;
  c.armExtensionLimit = 0.6f;
  c.handExtensionLimit = 0.4f;
  Hold(1, 0, 150);
  EXPECT_FLOAT_EQ(c.horRotRatio(), 1);
  EXPECT_FLOAT_EQ(c.armExtentRatio(), 0.6f);
  EXPECT_FLOAT_EQ(c.handExtentRatio(), 0.4f);
  // A ratio of 1 stands for 7 m of travel, so 0.6 gives 4.2 and 0.4 gives 2.8.
  EXPECT_NEAR(c.armTransform->localPosition().z, 4.2f, 1e-4f);
  EXPECT_NEAR(c.handTransform->localPosition().z, 2.8f, 1e-4f);

  Hold(-1, 0, 6);  // the hand empties first, at twice the extension rate
  // Six frames at 2 per second take 0.2 off the hand, while the arm and the swing must not move
  // yet.
  EXPECT_NEAR(c.handExtentRatio(), 0.4f - 12 * dt(), 1e-4f);
  EXPECT_FLOAT_EQ(c.armExtentRatio(), 0.6f);
  EXPECT_FLOAT_EQ(c.mainRot(), -10);
  Hold(-1, 0, 9);
  EXPECT_FLOAT_EQ(c.handExtentRatio(), 0);
  Hold(-1, 0, 3);
  EXPECT_LT(c.armExtentRatio(), 0.6f);
  EXPECT_FLOAT_EQ(c.mainRot(), -10);
  // At 2 per second the arm's 0.6 is gone within 18 frames, so part of these 30 is left to swing
  // the crane home.
  Hold(-1, 0, 30);
  EXPECT_FLOAT_EQ(c.armExtentRatio(), 0);
  EXPECT_GT(c.mainRot(), -10);
}

// The same 0.1 that cannot swing the crane does move the arm once the swing is at its limit, in
// proportion to the input: 10 * 0.1 / 60 = 0.017 over ten frames.
TEST_F(CraneJoystick, SmallInputCreepsTheArmOutAtFullSwing) {
  scrMagnetController& c = level.controller();
  c.mainTransformLimits = {-10, 0};
  c.mainTransformSpeed = 100;
  c.armExtensionLimit = 0.6f;
  Hold(1, 0, 10);
  float arm = c.armExtentRatio();
  Hold(0.1f, 0, 10);
  EXPECT_NEAR(c.armExtentRatio(), arm + 10 * 0.1f * dt(), 1e-5f);
}

TEST_F(CraneJoystick, UpgradeTweensTheArmToItsNewLimitAndResetPullsItIn) {
  scrMagnetController& c = level.controller();
  c.mainTransformLimits = {-10, 0};
  c.mainTransformSpeed = 100;
  c.armExtensionLimit = 0.6f;
  // Long enough to fill the arm to 0.6, so the later growth to 1 can only come from the upgrade
  // tween.
  Hold(1, 0, 60);
  Hold(0, 0, 1);
  c.armExtensionLimit = 1;
  c.UpgradeAnimation(0.1f);
  level.Step(0.15f);
  EXPECT_FLOAT_EQ(c.armExtentRatio(), 1);
  EXPECT_NEAR(c.armTransform->localPosition().z, 7, 1e-4f);
  // Starts a one-second tween and resets at once. If the upgrade tween kept running it would hold
  // the arm out, so the zero after half a second shows that the reset wins.
  c.UpgradeAnimation(1);
  c.ResetAnimation();
  level.Step(0.5f);
  EXPECT_FLOAT_EQ(c.armExtentRatio(), 0);
  EXPECT_FLOAT_EQ(c.armTransform->localPosition().z, 0);
}

TEST_F(CraneJoystick, SideProbeAndJunkSweepsBlockTheSwingOut) {
  Transform& m = level.magnet().transform();
  struct Case {
    const char* name;
    vec3 at;
    bool junk;
  };
  // The places are taken from the magnet's position at home. They stay right for each case because
  // a blocked swing leaves the magnet where it was.
  for (Case k : {Case{"left wall", m.position() - m.right() * 1.0f, false},
                 Case{"far junk", m.position() + m.right() * 40.0f, true},
                 Case{"high junk", m.position() + m.up() * 8.0f + m.right() * 5.0f, true}}) {
    GameObject& o = k.junk ? level.Junk(k.name, k.at).gameObject() : level.Obstacle(k.name, k.at);
    level.lw().log().Clear();
    Hold(1, 0, 5);
    EXPECT_FLOAT_EQ(level.controller().mainRot(), 0) << k.name;
    if (k.junk) {
      // A junk item that blocks is logged by name once per frame, hence five lines for five
      // frames; the log was cleared just before.
      EXPECT_EQ(level.lw().log().Count(k.name), 5) << k.name;
    }
    // The obstacle must go before the next case, or that case would pass because of this one.
    level.world().Destroy(o);
    Hold(0, 0, 1);
  }
  // With nothing left in the way the same input swings, so the blocks above came from the
  // obstacles.
  Hold(1, 0, 1);
  EXPECT_LT(level.controller().mainRot(), 0);
}

TEST_F(CraneJoystick, DownProbeBlocksLowering) {
  Transform& m = level.magnet().transform();
  // The slab is 1 m thick and centred 1.5 m down, so its top lies 1 m below the magnet. It blocks
  // lowering only: raising still works at the end.
  level.Obstacle("Ground", m.position() - vec3(0, 1.5f, 0), vec3(10, 1, 10));
  Hold(0, -1, 10);
  EXPECT_FLOAT_EQ(level.controller().subRot(), 0);
  EXPECT_FALSE(level.controller().isWorking());
  Hold(0, 1, 10);
  EXPECT_LT(level.controller().subRot(), 0);
}

TEST_F(CraneJoystick, DropRunsEveryFrameAtHomeWithTheStickCentred) {
  for (int i = 0; i < 3; ++i) {
    // The item lies far from the magnet and is listed directly, so an empty list after one frame
    // can only be the controller's drop. Three rounds show that the drop repeats.
    scrJunk& j = level.Junk("Loose" + std::to_string(i), vec3(50, 0, 50));
    level.magnet().junks.push_back(&j);
    Hold(0, 0, 1);
    EXPECT_TRUE(level.magnet().junks.empty()) << i;
  }
  Hold(1, 0, 10);  // away from home: no drop
  scrJunk& j = level.Junk("Kept", vec3(50, 0, 50));
  level.magnet().junks.push_back(&j);
  Hold(0, 0, 1);
  EXPECT_EQ(level.magnet().junks.size(), 1u);
}

TEST_F(CraneJoystick, FinishSettingTwiceThenContinueRestoresSpeedsExactly) {
  scrMagnetController& c = level.controller();
  c.mainTransformSpeed = 13.7f;
  c.subTransformSpeed = 9.1f;
  c.FinishSetting();
  c.FinishSetting();
  // A second call must not slow the crane again: that would leave a sixteenth of the speed instead
  // of a quarter.
  EXPECT_FLOAT_EQ(c.mainTransformSpeed, 13.7f * 0.25f);
  EXPECT_TRUE(c.isFinish());
  float gas = level.gm().currentGas;
  Hold(1, 0, 5);
  EXPECT_FLOAT_EQ(level.gm().currentGas, gas);  // no gas burnt once finished
  c.ContinueSetting();
  c.ContinueSetting();
  // Compared exactly, without float tolerance, so repeated finish and continue calls cannot let
  // the speed drift.
  EXPECT_EQ(c.mainTransformSpeed, 13.7f);
  EXPECT_EQ(c.subTransformSpeed, 9.1f);
}

// Not built on the fixture, whose SetUp starts the level at once: the wrecking-ball setting has to
// be in the plan before Start().
TEST(CraneWreckingBall, StopTimerFreezesAPushOutButNotAPullBack) {
  CraneLevel level;
  level.lw().plan(0).setUp = [](scrGameManager& g) { g.isWreckingBall = true; };
  level.Start();
  scrMagnetController& c = level.controller();
  ASSERT_TRUE(c.isWreckingBall);
  c.stopOnHit = true;
  auto hold = [&](float h, float v, int frames) {
    for (int i = 0; i < frames; ++i) {
      level.stick().SetAxes(h, v);
      level.Frame();
    }
  };
  hold(1, 0, 30);
  float out = c.mainRot();
  EXPECT_LT(out, 0);
  EXPECT_FLOAT_EQ(c.mainTransform->localEulerAngles().y, 0);  // the swing is never applied

  c.wreckStopTimer = 0.5f;
  // 25 frames last 0.42 s, so the 0.5 s timer is still running both here and during the single
  // pull-back frame that follows.
  hold(1, -1, 25);
  EXPECT_FLOAT_EQ(c.mainRot(), out);
  EXPECT_FLOAT_EQ(c.subRot(), 0);
  hold(-1, 0, 1);
  EXPECT_GT(c.mainRot(), out);
  // About 0.07 s of the timer is left, roughly four frames. The other six swing out about 1.3
  // degrees, more than the 0.33 gained by the pull back.
  hold(1, 0, 10);
  EXPECT_LT(c.mainRot(), out);  // the half second is over
}

}  // namespace
}  // namespace mp::test
