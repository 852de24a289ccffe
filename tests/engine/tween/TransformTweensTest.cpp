// Tweens of transforms: moves, scale and rotations in world and local space, targets,
// transforms destroyed under a tween, and the position and rotation shakes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace mp {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void ExpectNear(vec3 got, vec3 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// The angle in degrees between two rotations.
float AngleBetween(quat a, quat b) {
  float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2 * std::acos(d));
}

class TransformTweensTest : public ::testing::Test {
 protected:
  World world;
  TweenManager tweens{[](const std::string&) {}};

  Transform& Make(const char* name, vec3 at = vec3(0), Transform* parent = nullptr) {
    Transform& t = world.CreateObject(name, parent).transform();
    t.SetLocalPosition(at);
    return t;
  }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) tweens.Update(dt);
  }
};

TEST_F(TransformTweensTest, MoveReadsItsStartOnTheFirstUpdate) {
  Transform& t = Make("box");
  tweens.Move(t, vec3(10, 0, 0), 1.0f).SetEase(EaseType::Linear);
  t.SetPosition(vec3(2, 0, 4));  // moved after the tween was made
  tweens.Update(0.5f);
  ExpectNear(t.position(), vec3(6, 0, 2));
  tweens.Update(0.5f);
  EXPECT_EQ(t.position(), vec3(10, 0, 0));
}

TEST_F(TransformTweensTest, WorldAndLocalMovesAndScaleUnderAParent) {
  Transform& parent = Make("parent", vec3(5, 0, 0));
  parent.SetLocalScale(vec3(2));
  Transform& a = Make("a", vec3(1, 0, 0), &parent);
  Transform& b = Make("b", vec3(1, 0, 0), &parent);
  Transform& c = Make("c", vec3(0), &parent);
  tweens.Move(a, vec3(0, 3, 0), 0.5f);
  tweens.LocalMove(b, vec3(0, 1, 0), 0.5f);
  tweens.Scale(c, vec3(3, 1, 0.5f), 0.5f);
  Frames(30);
  EXPECT_EQ(tweens.ActiveCount(), 0);
  ExpectNear(a.position(), vec3(0, 3, 0));
  ExpectNear(a.localPosition(), vec3(-2.5f, 1.5f, 0));
  EXPECT_EQ(b.localPosition(), vec3(0, 1, 0));
  ExpectNear(b.position(), vec3(5, 2, 0));
  EXPECT_EQ(c.localScale(), vec3(3, 1, 0.5f));
}

TEST_F(TransformTweensTest, MoveYDrivesTheHeightAndLeavesTheRestToOthers) {
  Transform& t = Make("crate", vec3(1, 0, 2));
  tweens.MoveY(t, 4, 1.0f).SetEase(EaseType::Linear);
  tweens.Update(0.5f);
  ExpectNear(t.position(), vec3(1, 2, 2));
  t.SetPosition(vec3(7, t.position().y, -3));  // something else moves it sideways
  tweens.Update(0.5f);
  EXPECT_EQ(t.position(), vec3(7, 4, -3));
}

TEST_F(TransformTweensTest, RotateTakesTheShortWayAndEndsOnTheEulerAngles) {
  Transform& t = Make("arm");
  t.SetEulerAngles(vec3(0, 350, 0));
  tweens.Rotate(t, vec3(0, 10, 0), 1.0f).SetEase(EaseType::Linear);
  tweens.Update(0.5f);
  EXPECT_LT(AngleBetween(t.rotation(), EulerToQuat(vec3(0))), 0.01f);  // through 0, not 180
  tweens.Update(0.5f);
  EXPECT_LT(AngleBetween(t.rotation(), EulerToQuat(vec3(0, 10, 0))), 1e-3f);

  Transform& u = Make("hook");
  tweens.Rotate(u, vec3(30, 45, 10), 0.2f);
  Frames(12);
  EXPECT_LT(AngleBetween(u.rotation(), EulerToQuat(vec3(30, 45, 10))), 1e-3f);
  ExpectNear(u.eulerAngles(), vec3(30, 45, 10), 1e-2f);
}

TEST_F(TransformTweensTest, LocalRotateWorksInTheParentsSpace) {
  Transform& parent = Make("cab");
  parent.SetEulerAngles(vec3(0, 90, 0));
  Transform& boom = Make("boom", vec3(0), &parent);
  Transform& flag = Make("flag", vec3(0), &parent);
  tweens.LocalRotate(boom, vec3(20, 0, 0), 0.5f);
  tweens.Rotate(flag, vec3(20, 0, 0), 0.5f);
  Frames(30);
  EXPECT_LT(AngleBetween(boom.localRotation(), EulerToQuat(vec3(20, 0, 0))), 1e-3f);
  EXPECT_LT(AngleBetween(flag.rotation(), EulerToQuat(vec3(20, 0, 0))), 1e-3f);
}

TEST_F(TransformTweensTest, TheTransformIsTheTargetHoweverItIsNamed) {
  Transform& t = Make("magnet");
  Transform& other = Make("other");
  tweens.Move(t, vec3(1), 1.0f);
  tweens.Scale(t, vec3(2), 1.0f);
  tweens.Move(other, vec3(1), 1.0f);
  EXPECT_EQ(tweens.ActiveCount(t), 2);
  EXPECT_EQ(tweens.ActiveCount(&t), 2);
  EXPECT_EQ(tweens.ActiveCount(t.handle()), 2);
  EXPECT_EQ(tweens.Kill(t, true), 2);
  EXPECT_EQ(t.position(), vec3(1));
  EXPECT_EQ(t.localScale(), vec3(2));
  EXPECT_EQ(tweens.ActiveCount(), 1);
  EXPECT_EQ(tweens.ActiveCount(other), 1);
}

TEST_F(TransformTweensTest, ATweenOfADestroyedTransformDiesQuietly) {
  GameObject& go = world.CreateObject("junk");
  GameObject& go2 = world.CreateObject("junk2");
  int calls = 0;
  TweenHandle running =
      tweens.Move(go.transform(), vec3(5), 1.0f).OnUpdate([&] { ++calls; }).OnComplete([&] {
        ++calls;
      });
  TweenHandle waiting =
      tweens.Scale(go2.transform(), vec3(5), 1.0f).SetDelay(1.0f).OnComplete([&] { ++calls; });
  tweens.Update(0.25f);
  EXPECT_EQ(calls, 1);
  world.Destroy(go);
  world.Destroy(go2);
  world.Frame(0);              // destroyed objects are removed at the end of the frame
  tweens.Kill(waiting, true);  // completing needs the transform: killed quietly
  EXPECT_FALSE(tweens.IsActive(waiting));
  tweens.Update(0.25f);
  EXPECT_FALSE(tweens.IsActive(running));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TransformTweensTest, ADelayedTweenDiesWithItsTransformWhileItWaits) {
  GameObject& go = world.CreateObject("junk");
  tweens.Move(go.transform(), vec3(5), 1.0f).SetDelay(2.0f);
  tweens.Update(0.25f);
  world.Destroy(go);
  world.Frame(0);
  tweens.Update(0.25f);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

// --- shakes

TEST_F(TransformTweensTest, PositionShakeStaysWithinStrengthAndEndsExactlyAtItsStart) {
  vec3 home(0.3f, 1.7f, -2.1f);
  vec3 strength(1.0f, 0.5f, 2.0f);
  Transform& t = Make("camera", home);
  bool moved = false;
  tweens.ShakePosition(t, 1.0f, strength);
  for (int i = 0; i < 59; ++i) {
    tweens.Update(kFrame);
    vec3 off = t.localPosition() - home;
    EXPECT_LE(std::abs(off.x), strength.x + 1e-5f);
    EXPECT_LE(std::abs(off.y), strength.y + 1e-5f);
    EXPECT_LE(std::abs(off.z), strength.z + 1e-5f);
    moved = moved || glm::length(off) > 0.05f;
  }
  EXPECT_TRUE(moved);
  tweens.Update(kFrame);
  EXPECT_EQ(tweens.ActiveCount(), 0);
  EXPECT_EQ(t.localPosition(), home);
}

TEST_F(TransformTweensTest, ShakeKeepsToTheAxesThatHaveStrength) {
  Transform& t = Make("hook", vec3(1, 2, 3));
  tweens.ShakePosition(t, 0.5f, vec3(0, 0.4f, 0), 20);
  for (int i = 0; i < 30; ++i) {
    tweens.Update(kFrame);
    EXPECT_EQ(t.localPosition().x, 1);
    EXPECT_EQ(t.localPosition().z, 3);
  }
  EXPECT_EQ(t.localPosition(), vec3(1, 2, 3));
}

TEST_F(TransformTweensTest, AShakeShorterThanOneVibrationStillGoesOutAndBack) {
  Transform& t = Make("bolt");
  tweens.ShakePosition(t, 0.1f, vec3(1), 5);  // half a shake's worth of time
  float most = 0;
  for (int i = 0; i < 5; ++i) {
    tweens.Update(kFrame);
    most = std::max(most, glm::length(t.localPosition()));
  }
  EXPECT_GT(most, 0.1f);
  tweens.Update(kFrame);
  EXPECT_EQ(t.localPosition(), vec3(0));
}

// With vibrato 10 over 1 s, each 0.1 s update lands on a corner of the shake, where the
// offset is the direction times the (faded) strength.
std::vector<vec3> Corners(TweenManager& tweens, Transform& t, vec3 home) {
  std::vector<vec3> out;
  for (int i = 0; i < 9; ++i) {
    tweens.Update(0.1f);
    out.push_back(t.localPosition() - home);
  }
  tweens.Update(0.1f);
  return out;
}

TEST_F(TransformTweensTest, EachShakeDirectionStraysFromTheOppositeOfTheLastByAtMostRandomness) {
  for (float randomness : {0.0f, 30.0f, 90.0f}) {
    Transform& t = Make("cab", vec3(4, 4, 4));
    tweens.ShakePosition(t, 1.0f, vec3(1), 10, randomness, false, false);
    std::vector<vec3> corners = Corners(tweens, t, vec3(4));
    for (size_t i = 1; i < corners.size(); ++i) {
      EXPECT_NEAR(glm::length(corners[i]), 1.0f, 1e-3f);
      float cosine = glm::dot(glm::normalize(corners[i]), -glm::normalize(corners[i - 1]));
      float angle = glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
      EXPECT_LE(angle, randomness + 0.5f) << "randomness " << randomness << " corner " << i;
    }
    EXPECT_EQ(t.localPosition(), vec3(4));
  }
}

TEST_F(TransformTweensTest, FadeOutBringsTheStrengthDownLinearly) {
  Transform& t = Make("cab");
  tweens.ShakePosition(t, 1.0f, vec3(2), 10, 90, false, true);
  std::vector<vec3> corners = Corners(tweens, t, vec3(0));
  for (size_t i = 0; i < corners.size(); ++i)
    EXPECT_NEAR(glm::length(corners[i]), 2 * (1 - 0.1f * float(i + 1)), 1e-3f) << i;
}

TEST_F(TransformTweensTest, SnappingRoundsPositionsButTheShakeStillEndsAtItsStart) {
  vec3 home(0.3f, 0.6f, 0);
  Transform& t = Make("ball", home);
  tweens.ShakePosition(t, 0.5f, vec3(3), 10, 90, true);
  for (int i = 0; i < 29; ++i) {
    tweens.Update(kFrame);
    vec3 p = t.localPosition();
    EXPECT_EQ(p, glm::round(p));
  }
  tweens.Update(kFrame);
  EXPECT_EQ(t.localPosition(), home);
}

TEST_F(TransformTweensTest, RotationShakeStaysWithinStrengthAndEndsExactlyAtItsStart) {
  Transform& t = Make("crane");
  t.SetLocalEulerAngles(vec3(10, 20, 0));
  quat home = t.localRotation();
  tweens.ShakeRotation(t, 0.5f, vec3(0, 15, 0));
  float most = 0;
  for (int i = 0; i < 29; ++i) {
    tweens.Update(kFrame);
    most = std::max(most, AngleBetween(t.localRotation(), home));
  }
  EXPECT_GT(most, 1.0f);
  EXPECT_LE(most, 15.0f + 1e-3f);
  tweens.Update(kFrame);
  EXPECT_EQ(t.localRotation(), home);
}

TEST_F(TransformTweensTest, ShakesRepeatWithTheSeedAndEachLoopReturnsHome) {
  auto run = [&](uint32_t seed) {
    TweenManager m([](const std::string&) {});
    m.Seed(seed);
    Transform& t = Make("cam");
    m.ShakePosition(t, 0.2f, vec3(1)).SetLoops(2);
    std::vector<vec3> path;
    for (int i = 0; i < 24; ++i) {
      m.Update(kFrame);
      path.push_back(t.localPosition());
      if (i == 11) {
        EXPECT_EQ(t.localPosition(), vec3(0)) << "home at the end of loop one";
      }
    }
    EXPECT_EQ(m.ActiveCount(), 0);
    return path;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST_F(TransformTweensTest, KillingAShakeWithCompletingPutsTheTransformHome) {
  Transform& t = Make("cam", vec3(1, 1, 1));
  bool done = false;
  tweens.ShakeRotation(t, 1.0f, vec3(30)).OnComplete([&] { done = true; });
  tweens.ShakePosition(t, 1.0f, vec3(2));
  Frames(7);
  EXPECT_NE(t.localPosition(), vec3(1));
  tweens.Kill(t, true);
  EXPECT_TRUE(done);
  EXPECT_EQ(t.localPosition(), vec3(1));
  EXPECT_EQ(t.localRotation(), quat(1, 0, 0, 0));
}

// Rotation shakes of one transform overlap when a new one starts every frame; only the last
// one's turn stands at the end of a frame, so the earlier ones' are not worked out. Callback
// tweens between them (which see the turn written so far) must not change what happens: the
// rotations after each frame are the same with and without them, and a callback after the
// only shake sees exactly the turn that frame ends with.
struct OverlapRun {
  std::vector<quat> after;  // the rotation after each frame
  std::vector<quat> seen;   // what the callback after the first shake saw, each frame
};

OverlapRun RunOverlappingShakes(bool callbacks) {
  World world;
  TweenManager tweens{[](const std::string&) {}};
  Transform& t = world.CreateObject("item").transform();
  t.SetLocalRotation(EulerToQuat(vec3(0, 45, 0)));
  OverlapRun run;
  float a = 0, b = 0;
  tweens.ShakeRotation(t, 1.0f, vec3(40), 10, 30, false, true);
  if (callbacks) tweens.To(&a, 1, 2).OnUpdate([&] { run.seen.push_back(t.localRotation()); });
  for (int frame = 0; frame < 90; ++frame) {
    if (frame >= 3 && frame < 40) {  // one more shake a frame, as the shredder starts them
      tweens.ShakeRotation(t, 0.5f, vec3(40), 10, 30, false, true);
      if (callbacks) tweens.To(&b, 1, 2).OnUpdate([&] { (void)t.localRotation(); });
    }
    tweens.Update(kFrame);
    run.after.push_back(t.localRotation());
  }
  return run;
}

TEST_F(TransformTweensTest, OverlappingRotationShakesEndEachFrameAsIfEachWereWrittenInTurn) {
  OverlapRun plain = RunOverlappingShakes(false);
  OverlapRun watched = RunOverlappingShakes(true);
  ASSERT_EQ(plain.after.size(), watched.after.size());
  for (size_t i = 0; i < plain.after.size(); ++i)
    EXPECT_EQ(plain.after[i], watched.after[i]) << "frame " << i;
  // Before the second shake starts, the callback right after the first sees the frame's turn.
  ASSERT_GE(watched.seen.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(watched.seen[i], watched.after[i]) << "frame " << i;
  EXPECT_GT(AngleBetween(watched.after[1], EulerToQuat(vec3(0, 45, 0))), 0.1f);  // it shook
}

// A long shake written over by newer ones for many of its legs draws its corners without
// working them out; when it is the last one left it must stand exactly where it would stand
// had nothing written over it: as when the newer shakes (the same draws at the same moments)
// shake another transform.
std::vector<quat> RunLongShake(bool overwritten) {
  World world;
  TweenManager tweens{[](const std::string&) {}};
  Transform& t = world.CreateObject("item").transform();
  Transform& other = world.CreateObject("other").transform();
  tweens.ShakeRotation(t, 8.0f, vec3(40, 20, 60), 20, 30, false, true);  // 160 legs of 3 frames
  std::vector<quat> after;
  // The newer shakes end only from frame 241 on, so nothing works the long one out till then.
  for (int frame = 0; frame < 400; ++frame) {
    if (frame >= 1 && frame < 10)
      tweens.ShakeRotation(overwritten ? t : other, 4.0f, vec3(40), 10, 30, false, true);
    tweens.Update(kFrame);
    after.push_back(t.localRotation());
  }
  return after;
}

TEST_F(TransformTweensTest, AShakeWrittenOverForManyLegsStandsAsIfItHadRunAlone) {
  std::vector<quat> alone = RunLongShake(false);
  std::vector<quat> overwritten = RunLongShake(true);
  for (size_t i = 255; i < alone.size(); ++i)  // the newer shakes have all ended
    EXPECT_EQ(alone[i], overwritten[i]) << "frame " << i;
  EXPECT_NE(alone[300], alone[301]);  // it still shakes there
}

}  // namespace
}  // namespace mp
