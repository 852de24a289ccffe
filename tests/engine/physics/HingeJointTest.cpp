/*
 * Swings a ball on a hinge through whole physics frames and checks that the joint keeps its
 * length, angle limits, angle sign and connection. Each test starts from a fresh Ball, which
 * supplies a world, a 10 kg sphere and a hinge about Z, then sets a velocity, force or flag and
 * steps. Results are read back from the transform and the hinge, and the connection is asserted
 * only once a step has run.
 */
#include <gtest/gtest.h>

#include "PhysicsTestWorld.h"

namespace mp::test {
namespace {

// A wrecking ball 3 m below its pivot, hinged about Z.
struct Ball {
  PhysicsTestWorld w;
  SphereCollider* ball = nullptr;
  Rigidbody* rb = nullptr;
  HingeJoint* hinge = nullptr;
  explicit Ball(vec3 pivot = vec3(0, 5, 0)) {
    ball = &w.Sphere("Ball", pivot - vec3(0, 3, 0), 0.5f);
    rb = &PhysicsTestWorld::Body(*ball, 10);
    rb->angularDrag = 0;
    hinge = &ball->gameObject().AddComponent<HingeJoint>();
    // The anchor is relative to the ball, so 3 m up from its centre lands on the pivot.
    hinge->anchor = vec3(0, 3, 0);
    hinge->axis = vec3(0, 0, 1);
  }
  vec3 position() const { return ball->transform().position(); }
};

TEST(HingeJoint, BallSwingsAndKeepsItsLength) {
  Ball b;
  b.rb->SetVelocity(vec3(4, 0, 0));
  float minX = 0, maxX = 0, worst = 0;
  for (int i = 0; i < 200; ++i) {
    b.w.Steps(1);
    vec3 p = b.position();
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    worst = std::max(worst, std::abs(glm::length(p - vec3(0, 5, 0)) - 3));
    EXPECT_NEAR(p.z, 0, 1e-3f);
  }
  EXPECT_TRUE(b.hinge->isConnected());
  // From 4 m/s the ball rises v² / 2g = 0.82 m, about 43 degrees, so it should reach roughly 2 m
  // to each side.
  EXPECT_GT(maxX, 1.5f);
  EXPECT_LT(minX, -1.5f);
  EXPECT_LT(worst, 0.03f);
}

TEST(HingeJoint, PulledDownEachStepItStillHangsAtItsLength) {
  Ball b;
  b.rb->SetVelocity(vec3(3, 0, 0));
  for (int i = 0; i < 100; ++i) {
    // About five times the ball's weight, pulling straight against the joint.
    b.rb->AddForce(vec3(0, -500, 0));
    b.w.Steps(1);
  }
  EXPECT_NEAR(glm::length(b.position() - vec3(0, 5, 0)), 3, 0.05f);
}

TEST(HingeJoint, FollowsAMovingKinematicArm) {
  Ball b;
  auto& arm = b.w.Box("Arm", vec3(0, 5.5f, 0), vec3(0.2f));
  PhysicsTestWorld::Body(arm, 1, true);
  b.hinge->connectedBody = arm.gameObject().GetComponent<Rigidbody>();
  b.w.Steps(1);
  ASSERT_TRUE(b.hinge->isConnected());
  for (int i = 1; i <= 150; ++i) {
    arm.transform().SetPosition(vec3(0.02f * i, 5.5f, 0));  // 1 m/s to x = 3
    b.w.Steps(1);
  }
  b.w.Steps(300);  // let it settle under the arm
  vec3 pivot = vec3(3, 5, 0);
  EXPECT_NEAR(glm::length(b.position() - pivot), 3, 0.05f);
  EXPECT_GT(b.position().x, 2);
}

TEST(HingeJoint, LimitsHoldTheAngle) {
  Ball b;
  b.hinge->useLimits = true;
  b.hinge->min = -20;
  b.hinge->max = 20;
  b.rb->SetVelocity(vec3(6, 0, 0));  // would swing far past 20 degrees
  float widest = 0;
  for (int i = 0; i < 150; ++i) {
    b.w.Steps(1);
    // Unlimited, 6 m/s would carry it to about 67 degrees. The bounds below prove the limit was
    // reached and allow 4 degrees of overshoot.
    widest = std::max(widest, std::abs(b.hinge->angle()));
  }
  EXPECT_GT(widest, 15);
  EXPECT_LT(widest, 24);
}

TEST(HingeJoint, AngleTurnsRightHandedAboutTheAxis) {
  Ball b;
  b.rb->useGravity = false;
  b.w.Steps(1);
  // Hanging below the pivot and moving +X, the ball turns about +Z (right hand).
  b.rb->SetVelocity(vec3(1, 0, 0));
  b.w.Steps(20);
  EXPECT_GT(b.position().x, 0.2f);
  // On a circle of radius 3, x = 3 sin(angle): 0.4 m of travel gives about 7.6 degrees.
  EXPECT_NEAR(b.hinge->angle(), glm::degrees(std::asin(b.position().x / 3)), 1);
}

TEST(HingeJoint, DisconnectsWhenItsBodyGoesAndReconnects) {
  Ball b;
  b.w.Steps(1);
  ASSERT_TRUE(b.hinge->isConnected());
  b.rb->SetEnabled(false);
  // Checked without a step in between, so disabling the body must break the connection at once.
  EXPECT_FALSE(b.hinge->isConnected());
  b.rb->SetEnabled(true);
  b.w.Steps(1);
  EXPECT_TRUE(b.hinge->isConnected());
}

}  // namespace
}  // namespace mp::test
