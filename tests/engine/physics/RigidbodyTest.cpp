/*
 * Runs rigid bodies through falls, forces, kinematic moves and bodies added or removed while the
 * world is live, and compares the outcome with values worked out by hand. Every test builds its
 * own world and advances it one fixed step per frame, 0.02 s unless it asks for another. Tests
 * that push dynamic bodies turn gravity off, so the velocity comes from the push alone. Instant
 * modes must show in the velocity straight after the call, continuous ones only after the next
 * step.
 */
#include <gtest/gtest.h>

#include "PhysicsTestWorld.h"

namespace mp::test {
namespace {

TEST(RigidbodyFalling, BoxComesToRestOnTheFloor) {
  PhysicsTestWorld w;
  w.Floor();
  auto& box = w.Box("Crate", vec3(0, 3, 0));
  auto& rb = w.Body(box);
  w.Steps(150);  // 3 s
  // The crate is 1 m high and the floor's top is at 0, so its centre rests at 0.5.
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
  w.Steps(150);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
  // Sleep is checked after another 3 s, since a body must lie still for a while before it is put
  // to sleep.
  EXPECT_TRUE(rb.isSleeping());
}

TEST(RigidbodyFalling, FallsUnderGravityAndNotWithoutIt) {
  PhysicsTestWorld w;
  auto& falling = w.Sphere("Falling", vec3(0, 10, 0));
  auto& floating = w.Sphere("Floating", vec3(5, 10, 0));
  w.Body(falling);
  w.Body(floating, 1, false, false);
  w.Steps(50);  // 1 s: y = 10 - g t² / 2 within the integrator's error
  // The exact answer is 5.095. Updating speed before position falls about g x 0.02 / 2 = 0.1 m
  // further in 1 s, which the tolerance allows for.
  EXPECT_NEAR(falling.transform().position().y, 10 - 9.81f / 2, 0.15f);
  EXPECT_FLOAT_EQ(floating.transform().position().y, 10);
}

// One push and the x velocities expected from it. Continuous modes expect 0 at once and the gain
// after the step; instant modes expect the same value both times.
struct ForceCase {
  const char* name;
  ForceMode mode;
  float force;
  float mass;
  float atOnce;     // x velocity right after the call
  float afterStep;  // x velocity after one 0.02 s step
};

class RigidbodyForces : public ::testing::TestWithParam<ForceCase> {};

TEST_P(RigidbodyForces, ChangeVelocityAsTheModeSays) {
  const ForceCase& c = GetParam();
  PhysicsTestWorld w(0.02f);
  auto& ball = w.Sphere("Ball", vec3(0, 5, 0));
  auto& rb = w.Body(ball, c.mass, false, false);
  rb.angularDrag = 0;
  rb.AddForce(vec3(c.force, 0, 0), c.mode);
  EXPECT_NEAR(rb.velocity().x, c.atOnce, 1e-4f);
  w.Steps(1);
  EXPECT_NEAR(rb.velocity().x, c.afterStep, 1e-4f);
  w.Steps(1);  // continuous forces last one step only
  EXPECT_NEAR(rb.velocity().x, c.afterStep, 1e-4f);
}

// Force divides by mass and scales by time: 100 / 4 x 0.02 = 0.5. Acceleration leaves mass out, so
// 4 kg still gains 100 x 0.02 = 2. Impulse divides by mass without time, 10 / 2 = 5, and
// VelocityChange adds 3 as it is. The Modes prefix keeps this suite's name apart from the plain
// RigidbodyForces tests below.
INSTANTIATE_TEST_SUITE_P(
    Modes, RigidbodyForces,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, 100, 1, 0, 2},
                      ForceCase{"ForceHeavy", ForceMode::Force, 100, 4, 0, 0.5f},
                      ForceCase{"Acceleration", ForceMode::Acceleration, 100, 4, 0, 2},
                      ForceCase{"Impulse", ForceMode::Impulse, 10, 2, 5, 5},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, 3, 2, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RigidbodyForces, ForceStepUsesTheSceneFixedStep) {
  PhysicsTestWorld w(0.01f);
  auto& ball = w.Sphere("Ball", vec3(0));
  auto& rb = w.Body(ball, 1, false, false);
  rb.AddForce(vec3(100, 0, 0));
  w.Steps(1);
  // With no mode given the push acts as a Force: 100 x 0.01 = 1, where a fixed 0.02 s step would
  // give 2.
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
}

TEST(RigidbodyForces, KinematicBodyIgnoresForces) {
  PhysicsTestWorld w;
  auto& box = w.Box("Platform", vec3(0, 2, 0));
  auto& rb = w.Body(box, 1, true);
  // Gravity is left on too, so neither it nor the impulse may move the platform.
  rb.AddForce(vec3(0, 100, 0), ForceMode::Impulse);
  w.Steps(10);
  EXPECT_FLOAT_EQ(box.transform().position().y, 2);
}

TEST(RigidbodyForces, DragSlowsByOneOverOnePlusDragDtEachStep) {
  PhysicsTestWorld w(0.02f);
  auto& ball = w.Sphere("Ball", vec3(0));
  auto& rb = w.Body(ball, 1, false, false);
  rb.drag = 1;
  rb.SetVelocity(vec3(10, 0, 0));
  w.Steps(1);
  // The tolerance tells the two usual drag formulas apart: 10 / 1.02 = 9.8039, while 10 x (1 -
  // 0.02) = 9.8 would be 0.0039 off and fail.
  EXPECT_NEAR(rb.velocity().x, 10 / 1.02f, 1e-3f);
}

TEST(RigidbodyForces, FrozenRotationIgnoresTorque) {
  PhysicsTestWorld w;
  auto& box = w.Box("Crate", vec3(0));
  auto& rb = w.Body(box, 1, false, false);
  rb.freezeRotation = true;
  rb.AddTorque(vec3(0, 50, 0), ForceMode::Impulse);
  w.Steps(5);
  EXPECT_NEAR(glm::length(rb.angularVelocity()), 0.0f, 1e-5f);
  rb.freezeRotation = false;
  w.Steps(1);
  rb.AddTorque(vec3(0, 3, 0), ForceMode::VelocityChange);
  // Exactly 3 also shows that the torque given while frozen was dropped and not saved up for
  // later.
  EXPECT_NEAR(rb.angularVelocity().y, 3.0f, 1e-4f);
}

TEST(RigidbodyForces, VelocitySetBeforeTheBodyEntersIsKept) {
  PhysicsTestWorld w;
  auto& ball = w.Sphere("Ball", vec3(0));
  // Deactivated before the body is added, so the velocity and impulse have to be held by the
  // component until the object becomes active.
  ball.gameObject().SetActive(false);
  auto& rb = w.Body(ball, 2, false, false);
  rb.SetVelocity(vec3(1, 0, 0));
  rb.AddForce(vec3(4, 0, 0), ForceMode::Impulse);  // +2
  EXPECT_NEAR(rb.velocity().x, 3, 1e-5f);
  ball.gameObject().SetActive(true);
  w.Steps(1);
  EXPECT_NEAR(rb.velocity().x, 3, 1e-4f);
}

TEST(RigidbodyForces, ForcesAddedBeforeTheBodyEntersActOnItsFirstStep) {
  struct Case {
    ForceMode mode;
    float force, mass, afterStep;
  };
  for (const Case& c : {Case{ForceMode::Force, 100, 1, 2}, Case{ForceMode::Force, 100, 4, 0.5f},
                        Case{ForceMode::Acceleration, 100, 4, 2}}) {
    PhysicsTestWorld w;
    auto& ball = w.Sphere("Ball", vec3(0));
    auto& rb = w.Body(ball, c.mass, false, false);  // joins the world at the next step
    rb.AddForce(vec3(c.force, 0, 0), c.mode);
    // The waiting force must be turned into speed with the body's own mass: 100 / 4 x 0.02 = 0.5
    // for the 4 kg Force case.
    w.Steps(1);
    EXPECT_NEAR(rb.velocity().x, c.afterStep, 1e-3f) << "mass " << c.mass;
    w.Steps(1);
    EXPECT_NEAR(rb.velocity().x, c.afterStep, 1e-3f) << "the push lasts one step only";
  }
}

TEST(RigidbodyKinematic, MovedByItsTransformAndPushesWhatIsInTheWay) {
  PhysicsTestWorld w;
  w.Floor();
  auto& pusher = w.Box("Pusher", vec3(-3, 0.5f, 0));
  w.Body(pusher, 1, true);
  auto& crate = w.Box("Crate", vec3(0, 0.5f, 0));
  w.Body(crate);
  for (int i = 0; i < 100; ++i) {
    // At 2 m/s the pusher's front face, starting at -2.5, meets the crate's side at -0.5 after
    // about 50 steps and pushes for the rest.
    pusher.transform().SetPosition(vec3(-3 + 0.04f * i, 0.5f, 0));
    w.Steps(1);
  }
  // The last pass has i = 99, so the pusher stops at 0.96 and not at 1.
  EXPECT_NEAR(pusher.transform().position().x, -3 + 0.04f * 99, 1e-5f);
  EXPECT_GT(crate.transform().position().x, 0.5f);  // pushed ahead of the pusher
}

TEST(RigidbodyKinematic, MovePositionArrivesAfterTheStep) {
  PhysicsTestWorld w;
  auto& box = w.Box("Lift", vec3(0));
  auto& rb = w.Body(box, 1, true);
  rb.MovePosition(vec3(0, 1, 0));
  // The call only sets a target; the transform keeps its old position until the step.
  EXPECT_FLOAT_EQ(box.transform().position().y, 0);
  w.Steps(1);
  EXPECT_FLOAT_EQ(box.transform().position().y, 1);
  EXPECT_NEAR(rb.velocity().y, 1 / 0.02f, 1e-2f);  // swept there in one step
}

TEST(RigidbodyKinematic, SwitchingToKinematicStopsTheFall) {
  PhysicsTestWorld w;
  auto& box = w.Box("Crate", vec3(0, 10, 0));
  auto& rb = w.Body(box);
  w.Steps(10);
  rb.isKinematic = true;
  w.Steps(1);
  // Sampled one step after the switch, so the change has been taken up before the height is
  // compared.
  float y = box.transform().position().y;
  w.Steps(10);
  EXPECT_FLOAT_EQ(box.transform().position().y, y);
  rb.isKinematic = false;
  w.Steps(10);
  EXPECT_LT(box.transform().position().y, y);
}

// Junk gets a body for a while and loses it again.
TEST(RigidbodyAtRunTime, AddedBodyFallsAndRemovedBodyLeavesAStaticCollider) {
  PhysicsTestWorld w;
  w.Floor();
  auto& junk = w.Box("Junk", vec3(0, 5, 0));
  w.Steps(10);
  EXPECT_FLOAT_EQ(junk.transform().position().y, 5);
  auto& rb = w.Body(junk);
  w.Steps(20);
  float y = junk.transform().position().y;
  EXPECT_LT(y, 5);
  w.world().Destroy(rb);
  // The body leaves the physics world during Destroy, before another step runs.
  EXPECT_EQ(w.physics().bodyCount(), 0);
  w.Steps(20);
  // Without a body the box hangs in mid-air as a static collider, and the ray below still finds it
  // there.
  EXPECT_FLOAT_EQ(junk.transform().position().y, y);
  RaycastHit hit;
  ASSERT_TRUE(w.physics().Raycast(vec3(0, 20, 0), vec3(0, -1, 0), 50, &hit));
  EXPECT_EQ(hit.collider, &junk);
  EXPECT_NEAR(hit.point.y, y + 0.5f, 1e-3f);
}

// Removes its object's Rigidbody from the physics-step hook of a chosen frame.
class RemovesBody : public Behaviour {
 public:
  int atFrame = 0;
  vec3 positionWhenRemoved{0};
  void OnFixedUpdate() override {
    // Runs on every fixed step but acts in the chosen frame alone. The position is recorded after
    // the body is destroyed, so any later write-back shows up as a difference.
    if (world().time.frameCount != atFrame) return;
    if (auto* rb = gameObject().GetComponent<Rigidbody>()) world().Destroy(*rb);
    positionWhenRemoved = transform().position();
  }
};

TEST(RigidbodyAtRunTime, BodyRemovedStopsMovingInTheSameFrame) {
  PhysicsTestWorld w;
  auto& junk = w.Box("Junk", vec3(0, 5, 0));
  auto& rb = w.Body(junk);
  rb.SetVelocity(vec3(3, 0, 0));
  auto& remover = junk.gameObject().AddComponent<RemovesBody>();
  remover.atFrame = 10;
  w.Steps(10);
  EXPECT_EQ(junk.gameObject().GetComponent<Rigidbody>(), nullptr);
  // Compared exactly: the simulation part of the removal frame must not move the object any more.
  EXPECT_EQ(junk.transform().position(), remover.positionWhenRemoved);
  EXPECT_LT(remover.positionWhenRemoved.y, 5);  // it had been falling
}

TEST(RigidbodyAtRunTime, BodyOnAParentCarriesTheChildColliders) {
  PhysicsTestWorld w;
  w.Floor();
  GameObject& crate = w.Object("Crate", vec3(0, 3, 0));
  // Box takes a world position even with a parent, so the two boxes end up 1 m to either side of
  // the crate's origin.
  auto& left = w.Box("Left", vec3(-1, 3, 0), vec3(1), &crate.transform());
  auto& right = w.Box("Right", vec3(1, 3, 0), vec3(1), &crate.transform());
  w.Body(crate.transform(), 2);
  w.Steps(150);
  // Both boxes are level with the crate's origin, so it rests at half a box height.
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
  EXPECT_EQ(left.attachedRigidbody(), crate.GetComponent<Rigidbody>());
  EXPECT_NEAR(left.transform().position().x, -1, 0.05f);
  EXPECT_NEAR(right.transform().position().y, 0.5f, 0.03f);
}

}  // namespace
}  // namespace mp::test
