/*
 * Drives an Animator in a small test world: named parameters are set, frames are run, and the
 * motions listening to them are judged by the transforms they change. Spin turns an object at a
 * rate scaled by a float parameter; Pulse swells it once when a trigger is set and uses that
 * trigger up. Each test builds its own world.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/fx/fx.h"
#include "support/TestWorld.h"

namespace {

using mp::Animator;
using mp::AnimatorMotion;
using mp::MotionKind;
using mp::vec3;
using mp::test::TestWorld;

AnimatorMotion Motion(std::string parameter, MotionKind kind) {
  AnimatorMotion m;
  m.parameter = std::move(parameter);
  m.kind = kind;
  return m;
}

// Members are built in declaration order, so tw must stay above fx, whose initializer already asks
// tw for its world.
struct FxWorld {
  TestWorld tw;
  mp::FxSystem& fx = mp::Fx(tw.world());
  FxWorld() { mp::RegisterFxTypes(); }
};

TEST(FxAnimator, ParametersReadBackByKindAndDefaultOtherwise) {
  FxWorld w;
  auto& a = w.tw.world().CreateObject("Shredder").AddComponent<Animator>();
  a.SetBool("Open", true);
  a.SetInteger("Level", 3);
  a.SetFloat("Speed", 0.5f);
  a.SetTrigger("Win");
  EXPECT_TRUE(a.GetBool("Open"));
  EXPECT_EQ(a.GetInteger("Level"), 3);
  EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.5f);
  EXPECT_TRUE(a.GetTrigger("Win"));
  // Unknown names and other kinds read as the default.
  EXPECT_FALSE(a.GetBool("Missing"));
  EXPECT_EQ(a.GetInteger("Speed"), 0);
  // Reading does not convert between kinds: Level holds the integer 3, yet reads as the float 0,
  // and Win is a set trigger, yet reads as a false bool.
  EXPECT_FLOAT_EQ(a.GetFloat("Level"), 0);
  EXPECT_FALSE(a.GetBool("Win"));
  a.SetBool("Open", false);
  a.SetInteger("Level", -7);
  a.ResetTrigger("Win");
  EXPECT_FALSE(a.GetBool("Open"));
  EXPECT_EQ(a.GetInteger("Level"), -7);
  EXPECT_FALSE(a.GetTrigger("Win"));

  // A later set of another kind replaces the parameter.
  a.SetFloat("Level", 2.5f);
  EXPECT_FLOAT_EQ(a.GetFloat("Level"), 2.5f);
  EXPECT_EQ(a.GetInteger("Level"), 0);

  // Sets and resets are listed in call order with their values as text; the reads in between leave
  // no entry.
  const std::vector<std::string> expected = {
      "SetBool Open true",  "SetInteger Level 3",  "SetFloat Speed 0.5", "SetTrigger Win",
      "SetBool Open false", "SetInteger Level -7", "ResetTrigger Win",   "SetFloat Level 2.5"};
  EXPECT_EQ(a.calls(), expected);
  EXPECT_EQ(a.callCount, 8);
}

TEST(FxAnimator, IntsKeepValuesBeyondWhatAFloatHolds) {
  FxWorld w;
  auto& a = w.tw.world().CreateObject("Counter").AddComponent<Animator>();
  // 16777217 is 2^24 + 1, the first whole number a float cannot hold; stored as one it would come
  // back as 16777216.
  for (int big : {16777217, INT_MAX, INT_MIN}) {
    a.SetInteger("Big", big);
    EXPECT_EQ(a.GetInteger("Big"), big);
  }
}

TEST(FxAnimator, TriggersStaySetUntilAMotionUsesThem) {
  FxWorld w;
  auto& a = w.tw.world().CreateObject("Worker").AddComponent<Animator>();
  a.SetTrigger("Lose");
  w.tw.Frames(3);
  EXPECT_TRUE(a.GetTrigger("Lose")) << "no motion listens to it";
  // The trigger was set before this motion existed and still starts it: one frame uses it up and
  // begins one pulse.
  a.motions.push_back(Motion("Lose", MotionKind::Pulse));
  w.tw.Frame();
  EXPECT_FALSE(a.GetTrigger("Lose"));
  EXPECT_EQ(a.pulseCount, 1);
}

TEST(FxAnimator, SpinTurnsTheTargetWithTheSpeedParameter) {
  struct Case {
    float speedParam, animatorSpeed, seconds;
    float degrees;  // expected local yaw, wrapped to [0, 360)
  };
  // Expected yaw is 90 degrees times the parameter, the animator's speed and the seconds: 90 x 1 x
  // 2 x 1 = 180, while -1 gives -90, which wraps to 270.
  const Case cases[] = {
      {1, 1, 1, 90}, {0.5f, 1, 1, 45}, {1, 2, 1, 180},
      {0, 1, 2, 0},  {-1, 1, 1, 270},  {1, 1, 2, 180},
  };
  for (const Case& c : cases) {
    FxWorld w;
    auto& shredder = w.tw.world().CreateObject("Shredder");
    auto& roller = w.tw.world().CreateObject("Roller", &shredder.transform());
    auto& a = shredder.AddComponent<Animator>();
    AnimatorMotion spin;
    spin.parameter = "Speed";
    spin.kind = MotionKind::Spin;
    spin.target = &roller;
    spin.axis = {0, 1, 0};
    spin.degreesPerSecond = 90;
    a.motions.push_back(spin);
    a.speed = c.animatorSpeed;
    a.SetFloat("Speed", c.speedParam);
    w.tw.Step(c.seconds);
    vec3 e = roller.transform().localEulerAngles();
    float got = e.y;
    // Rounding can leave an unturned angle just under 360, which is the same direction as 0.
    if (std::abs(got - 360) < 1e-2f) got = 0;
    EXPECT_NEAR(got, c.degrees, 1e-2f) << "Speed " << c.speedParam << " x " << c.animatorSpeed;
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_EQ(shredder.transform().localEulerAngles(), vec3(0)) << "only the target turns";
  }
}

TEST(FxAnimator, PulseSwellsOnTheTriggerAndReturnsToTheScale) {
  FxWorld w;
  auto& g = w.tw.world().CreateObject("Character");
  g.transform().SetLocalScale({2, 2, 2});
  auto& a = g.AddComponent<Animator>();
  AnimatorMotion pulse;
  pulse.parameter = "Win";
  pulse.kind = MotionKind::Pulse;
  pulse.pulseScale = 1.5f;
  pulse.pulseDuration = 0.5f;
  a.motions.push_back(pulse);
  a.SetTrigger("Win");
  w.tw.Frames(15);  // the pulse began in the first frame: 14 frames in, near the peak
  // 14 frames of 1/60 s are 0.233 s, just short of the middle of the 0.5 s pulse; the full swell
  // is 2 x 1.5 = 3.
  float mid = g.transform().localScale().x;
  EXPECT_GT(mid, 2.9f);
  EXPECT_LE(mid, 3.0f + 1e-4f);
  w.tw.Frames(20);
  EXPECT_EQ(g.transform().localScale(), vec3(2, 2, 2));
  EXPECT_EQ(a.pulseCount, 1);
}

TEST(FxAnimator, MotionsRestWhileTheAnimatorIsDisabledOrHidden) {
  FxWorld w;
  auto& g = w.tw.world().CreateObject("Shredder");
  auto& a = g.AddComponent<Animator>();
  a.motions.push_back(Motion("Speed", MotionKind::Spin));
  a.motions[0].axis = {0, 0, 1};
  a.SetFloat("Speed", 1);
  a.SetEnabled(false);
  w.tw.Frames(10);
  // Hidden before the component is enabled again, so no frame runs with both on and each state is
  // tried by itself.
  g.SetActive(false);
  a.SetEnabled(true);
  w.tw.Frames(10);
  EXPECT_EQ(g.transform().localRotation(), mp::quat(1, 0, 0, 0));
}

TEST(FxAnimator, MotionsAreFieldsAndCopyWithTheObject) {
  FxWorld w;
  auto& tmpl = w.tw.world().CreateObject("Shredder");
  auto& roller = w.tw.world().CreateObject("Roller", &tmpl.transform());
  auto& a = tmpl.AddComponent<Animator>();
  a.controller = "shredder";
  // The target is a child of the template, so the copy's motion has to be pointed at the copy's
  // own Roller.
  a.motions.push_back({"Speed", MotionKind::Spin, &roller, {0, 0, 1}, 45});
  auto& copy = w.tw.world().Instantiate(tmpl);
  auto* b = copy.GetComponent<Animator>();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->controller, "shredder");
  ASSERT_EQ(b->motions.size(), 1u);
  EXPECT_EQ(b->motions[0].target.get(), &copy.transform().Find("Roller")->gameObject());
  EXPECT_FLOAT_EQ(b->motions[0].degreesPerSecond, 45);
  // Speed is set on the copy alone: 45 degrees per second x 2 x 1 s = 90.
  b->SetFloat("Speed", 2);
  w.tw.Step(1);
  EXPECT_NEAR(copy.transform().Find("Roller")->localEulerAngles().z, 90, 1e-2f);
  EXPECT_EQ(roller.transform().localEulerAngles(), vec3(0)) << "the template's own roller rests";
}

}  // namespace
