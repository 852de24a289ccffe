/*
 * Checks that transforms and the physics world agree: script moves reach the simulation, simulated
 * poses come back, and objects join or leave as they are created, activated, copied or given a
 * usable position. Rays serve as the second opinion, because they show where the simulation holds
 * a collider whatever its transform says. Object and body counts show whether joining and leaving
 * happens at once or waits for a step. The remaining tests cover finding the physics system and
 * registering its component types.
 */
#include <gtest/gtest.h>

#include <limits>

#include "PhysicsTestWorld.h"

namespace mp::test {
namespace {

// Returns names in the order of the hits, so comparing the list checks order as well as content.
std::vector<std::string> HitNames(PhysicsWorld& p, vec3 origin, vec3 direction, float length) {
  std::vector<std::string> out;
  for (const RaycastHit& h : p.RaycastAll(origin, direction, length))
    out.push_back(h.collider->gameObject().name);
  return out;
}

TEST(PhysicsSync, ScriptTeleportOfADynamicBodyKeepsItsVelocity) {
  PhysicsTestWorld w;
  auto& ball = w.Sphere("Ball", vec3(0));
  auto& rb = w.Body(ball, 1, false, false);
  rb.SetVelocity(vec3(1, 0, 0));
  w.Steps(5);
  ball.transform().SetPosition(vec3(0, 0, 50));
  w.Steps(1);
  EXPECT_NEAR(ball.transform().position().z, 50, 1e-4f);
  // The teleport resets x to 0, dropping the 0.1 m already travelled, and one step at 1 m/s adds
  // 0.02.
  EXPECT_NEAR(ball.transform().position().x, 0.02f, 1e-4f);
  EXPECT_NEAR(rb.velocity().x, 1, 1e-4f);
}

// A kinematic hook riding on a falling body: each write-back moves it, step after step.
TEST(PhysicsSync, KinematicChildFollowsAFallingParentEveryStep) {
  PhysicsTestWorld w;
  auto& ball = w.Sphere("Ball", vec3(0, 20, 0));
  w.Body(ball);
  auto& hook = w.Box("Hook", vec3(3, 20, 0), vec3(1), &ball.transform());
  // The hook has a kinematic body of its own, so its collider does not become part of the ball's
  // body.
  w.Body(hook, 1, true);
  for (int i = 0; i < 30; ++i) w.Steps(1);  // nothing reads the transforms in between
  RaycastHit hit;
  ASSERT_TRUE(w.physics().Raycast(vec3(3, 40, 0), vec3(0, -1, 0), 60, &hit));
  EXPECT_EQ(hit.collider, &hook);
  // In the simulation it rides one step behind (pushed before the next step).
  EXPECT_NEAR(hit.point.y, ball.transform().position().y + 0.5f, 0.15f);
  // The hook's top started at 20.5 and falls about 1.8 m in 0.6 s. Below 19 proves it really
  // moved; at nearly 6 m/s one step of lag is about 0.12 m, which the 0.15 above allows for.
  EXPECT_LT(hit.point.y, 19);
}

// A script slides an arm (no collider) of a moving body; the plate under the arm goes along.
TEST(PhysicsSync, ColliderUnderAnAnimatedPartOfAMovingBodyFollowsThePart) {
  PhysicsTestWorld w;
  GameObject& cart = w.Object("Cart", vec3(0));
  auto& rb = w.Body(cart.transform(), 1, false, false);
  rb.SetVelocity(vec3(0, 0, 0.5f));
  GameObject& arm = w.Object("Arm", vec3(0), &cart.transform());
  auto& plate = w.Box("Plate", vec3(0, 2, 0), vec3(0.5f), &arm.transform());
  for (int i = 1; i <= 10; ++i) {
    // Moves the plate relative to the cart that carries the body, so the collider's offset within
    // the body has to be refreshed each step.
    arm.transform().SetLocalPosition(vec3(0.3f * i, 0, 0));
    w.Steps(1);
  }
  vec3 at = plate.transform().position();
  EXPECT_NEAR(at.x, 3, 1e-4f);
  RaycastHit hit;
  // Aimed at the plate's new place, x = 0.3 x 10 = 3. A collider left at x = 0 is 0.5 m wide and
  // would be missed.
  ASSERT_TRUE(w.physics().Raycast(vec3(at.x, 10, at.z), vec3(0, -1, 0), 20, &hit));
  EXPECT_EQ(hit.collider, &plate);
}

TEST(PhysicsSync, WriteBackLeavesHasChangedClear) {
  PhysicsTestWorld w;
  auto& ball = w.Sphere("Ball", vec3(0, 5, 0));
  w.Body(ball);
  w.Steps(3);
  // The simulation has moved the ball, as the next line shows, yet the flag stays clear, so its
  // own write-back does not look like a change made by a script.
  EXPECT_FALSE(ball.transform().hasChanged);
  EXPECT_LT(ball.transform().position().y, 5);
}

TEST(PhysicsSync, InactiveObjectsLeaveAndComeBack) {
  PhysicsTestWorld w;
  GameObject& pile = w.Object("Pile", vec3(0));
  auto& crate = w.Box("Crate", vec3(0, 5, 0), vec3(1), &pile.transform());
  auto& rb = w.Body(crate);
  w.Steps(5);
  float y = crate.transform().position().y;
  int objects = w.physics().objectCount();
  pile.SetActive(false);
  // Deactivating the parent takes the child's collider out at once, without a step. Pile has no
  // collider, so the count drops by one.
  EXPECT_EQ(w.physics().objectCount(), objects - 1);
  EXPECT_FALSE(crate.isInPhysicsWorld());
  w.Steps(5);
  EXPECT_FLOAT_EQ(crate.transform().position().y, y);
  EXPECT_TRUE(w.physics().RaycastAll(vec3(0, 20, 0), vec3(0, -1, 0), 40).empty());
  pile.SetActive(true);
  EXPECT_EQ(w.physics().objectCount(), objects);
  w.Steps(1);
  EXPECT_LT(crate.transform().position().y, y);
  // Five steps of falling had built up about 0.98 m/s. Starting again from rest, one step would
  // give only about 0.2, so -0.5 tells the two apart.
  EXPECT_LT(rb.velocity().y, -0.5f);  // kept its fall
}

TEST(PhysicsSync, NonFinitePositionIsNotPushedAndLoggedOnce) {
  PhysicsTestWorld w;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto& junk = w.Box("Junk", vec3(0));
  auto& ball = w.Sphere("Ball", vec3(5, 0, 0));
  auto& rb = w.Body(ball, 1, true);
  w.Steps(1);
  junk.transform().SetPosition(vec3(nan, 0, 0));
  ball.transform().SetPosition(vec3(0, std::numeric_limits<float>::infinity(), 0));
  w.Steps(3);
  junk.transform().SetPosition(vec3(0, nan, 0));
  // The second bad position comes by another route, MovePosition instead of the transform, and
  // must still not add a second log line for Ball.
  rb.MovePosition(vec3(nan));
  w.Steps(3);
  EXPECT_EQ(w.log().Count("physics: Junk has a non-finite position; not moved"), 1);
  EXPECT_EQ(w.log().Count("physics: Ball has a non-finite position; not moved"), 1);
  // Both stay where they were in the physics world.
  EXPECT_EQ(HitNames(w.physics(), vec3(-5, 0, 0), vec3(1, 0, 0), 20),
            (std::vector<std::string>{"Junk", "Ball"}));
  // A finite position is accepted again after the rejected ones, and the box turns up at its new
  // place.
  junk.transform().SetPosition(vec3(0, 0, 3));
  w.Steps(1);
  EXPECT_EQ(w.physics().RaycastAll(vec3(-5, 0, 3), vec3(1, 0, 0), 10).size(), 1u);
}

TEST(PhysicsSync, NonFiniteSpawnStaysOutUntilPlaced) {
  PhysicsTestWorld w;
  GameObject& go = w.Object("Lost", vec3(std::numeric_limits<float>::quiet_NaN()));
  auto& box = go.AddComponent<BoxCollider>();
  auto& rb = w.Body(box);
  // Neither the collider nor the body may enter while the position is NaN.
  EXPECT_EQ(w.physics().objectCount(), 0);
  w.Steps(2);
  EXPECT_EQ(w.log().Count("physics: Lost has a non-finite position; not moved"), 1);
  go.transform().SetPosition(vec3(0, 10, 0));
  w.Steps(2);
  // Once the position is finite the object joins as one entry, collider and body together, and
  // starts to fall.
  EXPECT_EQ(w.physics().objectCount(), 1);
  EXPECT_LT(go.transform().position().y, 10);
  EXPECT_LT(rb.velocity().y, 0);
}

TEST(PhysicsSync, SystemInstalledLateAdoptsLiveObjects) {
  // Called here because this test builds a bare World without the helper that normally registers
  // the types.
  RegisterPhysicsTypes();
  World world;
  GameObject& go = world.CreateObject("Crate");
  go.transform().SetPosition(vec3(0, 3, 0));
  go.AddComponent<BoxCollider>();
  go.AddComponent<Rigidbody>();
  auto& physics = world.AddSystem(std::make_unique<PhysicsWorld>(world));
  // Adding the system picks up the existing collider and body immediately, before the first frame.
  EXPECT_EQ(physics.bodyCount(), 1);
  EXPECT_EQ(&Physics(), &physics);
  world.Frame(0.02f);
  EXPECT_LT(go.transform().position().y, 3);
}

TEST(PhysicsSync, PhysicsWithoutASystemSaysSo) {
  World world;
  // This World has no physics system, so the global accessor must throw and not return something
  // unusable.
  EXPECT_THROW(Physics(), std::logic_error);
}

TEST(PhysicsTypes, RegisteredByNameWithTheirFields) {
  RegisterPhysicsTypes();
  RegisterPhysicsTypes();  // twice is harmless
  for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider",
                           "CylinderCollider", "CharacterController", "HingeJoint"}) {
    const TypeInfo* info = Types().Find(name);
    ASSERT_NE(info, nullptr) << name;
    ASSERT_TRUE(info->createComponent) << name;
    // The created component must report the name it was looked up by, which ties each factory to
    // its entry.
    EXPECT_EQ(info->createComponent()->typeName(), name);
  }
}

TEST(PhysicsTypes, CopiesKeepFieldsAndJoinThePhysicsWorld) {
  PhysicsTestWorld w;
  GameObject& proto = w.world().CreatePrototype("Junk");
  auto& box = proto.AddComponent<BoxCollider>();
  box.size = vec3(2, 1, 1);
  auto& rb = proto.AddComponent<Rigidbody>();
  rb.mass = 7;
  rb.isKinematic = true;
  // A prototype keeps its components but takes no part in the simulation; the copy made below
  // joins as soon as it is instantiated.
  EXPECT_EQ(w.physics().objectCount(), 0);
  GameObject& copy = w.world().Instantiate(proto, vec3(0, 2, 0), quat(1, 0, 0, 0));
  EXPECT_EQ(copy.GetComponent<BoxCollider>()->size, vec3(2, 1, 1));
  EXPECT_EQ(copy.GetComponent<Rigidbody>()->mass, 7);
  EXPECT_EQ(w.physics().bodyCount(), 1);
  w.Steps(5);
  EXPECT_EQ(copy.transform().position().y, 2);  // kinematic
  RaycastHit hit;
  ASSERT_TRUE(w.physics().Raycast(vec3(-5, 2, 0), vec3(1, 0, 0), 10, &hit));
  // The copied width of 2 puts the face at x = -1, 4 m from the ray's start; a default 1 m box
  // would give 4.5.
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
}

TEST(PhysicsSync, CapsuleAndCylinderFollowTheirScale) {
  PhysicsTestWorld w;
  GameObject& pipe = w.Object("Pipe", vec3(0));
  auto& capsule = pipe.AddComponent<CapsuleCollider>();
  capsule.direction = 0;  // along X: 2 m end to end
  GameObject& drum = w.Object("Drum", vec3(0, 0, 10));
  drum.AddComponent<CylinderCollider>();  // radius 0.5, height 2 along Y
  // Scaling X widens the drum to a radius of 1 while its height along Y stays 2, so the side ray
  // and the one from above both travel 5 - 1 = 4.
  drum.transform().SetLocalScale(vec3(2, 1, 1));
  w.Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(w.physics().Raycast(vec3(-5, 0, 0), vec3(1, 0, 0), 10, &hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
  ASSERT_TRUE(w.physics().Raycast(vec3(-5, 0, 10), vec3(1, 0, 0), 10, &hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3f);  // radius 0.5 x 2
  ASSERT_TRUE(w.physics().Raycast(vec3(0, 5, 10), vec3(0, -1, 0), 10, &hit));
  EXPECT_NEAR(hit.distance, 4, 1e-3f);
}

}  // namespace
}  // namespace mp::test
