// Non-finite numbers that scripts hand to physics (a NaN velocity from 0/0, an infinite force,
// a NaN mass or size) never reach the simulation: each is ignored (or replaced) and logged
// once, and the body and its neighbours go on moving as if nothing had been given.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "PhysicsTestWorld.h"

namespace mp::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool Finite(vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A crate resting above a floor, beside a neighbour crate that must not be disturbed.
struct Scene {
  PhysicsTestWorld w;
  BoxCollider& floor = w.Floor();
  BoxCollider& crate = w.Box("Crate", vec3(0, 2, 0));
  Rigidbody& rb = PhysicsTestWorld::Body(crate);
  BoxCollider& other = w.Box("Other", vec3(3, 2, 0));
  Rigidbody& otherRb = PhysicsTestWorld::Body(other);
};

struct Case {
  const char* name;
  std::function<void(Scene&)> feed;  // called twice, on two steps
  const char* logLine;               // logged once for both
  bool crateStays = true;            // the crate ends resting where it was
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

std::vector<Case> Cases() {
  return {
      {"NaNVelocity", [](Scene& s) { s.rb.SetVelocity(vec3(kNaN, 0, 0)); },
       "physics: Crate was given a non-finite velocity; ignored"},
      {"InfiniteAngularVelocity", [](Scene& s) { s.rb.SetAngularVelocity(vec3(0, kInf, 0)); },
       "physics: Crate was given a non-finite angular velocity; ignored"},
      {"InfiniteForce", [](Scene& s) { s.rb.AddForce(vec3(0, -kInf, 0), ForceMode::Force); },
       "physics: Crate was given a non-finite force; ignored"},
      {"NaNImpulse", [](Scene& s) { s.rb.AddForce(vec3(kNaN), ForceMode::Impulse); },
       "physics: Crate was given a non-finite force; ignored"},
      {"NaNTorque", [](Scene& s) { s.rb.AddTorque(vec3(0, 0, kNaN), ForceMode::Acceleration); },
       "physics: Crate was given a non-finite torque; ignored"},
      {"NaNMass", [](Scene& s) { s.rb.mass = kNaN; },
       "physics: Crate has a non-finite mass; using 1 kg"},
      {"InfiniteMass", [](Scene& s) { s.rb.mass = kInf; },
       "physics: Crate has a non-finite mass; using 1 kg"},
      {"NaNPosition", [](Scene& s) { s.crate.transform().SetPosition(vec3(kNaN, 1, 0)); },
       "physics: Crate has a non-finite position; not moved"},
      {"NaNMovePosition", [](Scene& s) { s.rb.MovePosition(vec3(0, kNaN, 0)); },
       "physics: Crate has a non-finite position; not moved"},
      // Finite, but more than floats hold once integrated: the step itself ends non-finite.
      {"ForceTooBigForFloats",
       [](Scene& s) { s.rb.AddForce(vec3(0, 3e38f, 0), ForceMode::VelocityChange); },
       "physics: Crate was pushed to a non-finite pose or speed; put back at rest", false},
  };
}

class NonFiniteInput : public ::testing::TestWithParam<Case> {};

TEST_P(NonFiniteInput, IsKeptOutOfTheSimulationAndLoggedOnce) {
  const Case& c = GetParam();
  Scene s;
  s.w.Steps(2);
  for (int i = 0; i < 2; ++i) {
    c.feed(s);
    s.w.Steps(1);
  }
  s.w.Steps(60);
  EXPECT_EQ(s.w.log().Count(c.logLine), 1) << ::testing::PrintToString(s.w.log().lines());

  // The crate and its neighbour stay finite; they end resting on the floor where a ray finds
  // them (the crate that was flung far away by a finite push only has to be finite).
  for (Rigidbody* body : {&s.rb, &s.otherRb}) {
    SCOPED_TRACE(body->gameObject().name);
    vec3 at = body->transform().position();
    ASSERT_TRUE(Finite(at));
    EXPECT_TRUE(Finite(body->velocity()));
    EXPECT_TRUE(Finite(body->angularVelocity()));
    if (body == &s.rb && !c.crateStays) continue;
    EXPECT_NEAR(at.y, 0.5f, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(s.w.physics().Raycast(vec3(at.x, 5, at.z), vec3(0, -1, 0), 10, &hit));
    EXPECT_EQ(&hit.collider->gameObject(), &body->gameObject());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, NonFiniteInput, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NonFiniteShapes, ANaNOrInfiniteSizeGivesTheSmallestShapeNotAPoisonedWorld) {
  struct Size {
    const char* name;
    std::function<void(PhysicsTestWorld&)> make;
  } sizes[] = {
      {"box", [](PhysicsTestWorld& w) { w.Box("Odd", vec3(0, 1, 0), vec3(1, kNaN, 1)); }},
      {"sphere", [](PhysicsTestWorld& w) { w.Sphere("Odd", vec3(0, 1, 0), kInf); }},
      {"capsule",
       [](PhysicsTestWorld& w) {
         auto& c = w.Object("Odd", vec3(0, 1, 0)).AddComponent<CapsuleCollider>();
         c.radius = kNaN;
         c.height = -kInf;
       }},
  };
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.name);
    PhysicsTestWorld w;
    w.Floor();
    size.make(w);
    auto& crate = w.Box("Crate", vec3(3, 2, 0));
    auto& rb = PhysicsTestWorld::Body(crate);
    w.Steps(60);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    EXPECT_TRUE(Finite(rb.velocity()));
    // Rays still meet what they should; the odd shape has no reach beyond its place.
    EXPECT_TRUE(w.physics().Raycast(vec3(3, 5, 0), vec3(0, -1, 0), 10));
    EXPECT_FALSE(w.physics().Raycast(vec3(1.5f, 5, 0), vec3(0, -1, 0), 4.6f));
  }
}

TEST(NonFiniteShapes, AHingeWithNonFiniteLimitsTurnsAsOneWithoutLimits) {
  PhysicsTestWorld w(0.02f);
  auto door = [&](const std::string& name, float z, bool nanLimits) -> HingeJoint& {
    auto& box = w.Box(name, vec3(0, 1, z), vec3(1, 2, 0.1f));
    PhysicsTestWorld::Body(box, 1, false, false);
    auto& hinge = box.gameObject().AddComponent<HingeJoint>();
    hinge.axis = vec3(0, 1, 0);
    hinge.anchor = vec3(-0.5f, 0, 0);
    hinge.useLimits = nanLimits;
    hinge.min = nanLimits ? kNaN : -90;
    hinge.max = nanLimits ? kInf : 90;
    return hinge;
  };
  HingeJoint& odd = door("Odd", 0, true);
  HingeJoint& free = door("Free", 5, false);
  w.Steps(1);
  for (HingeJoint* h : {&odd, &free})
    h->gameObject().GetComponent<Rigidbody>()->SetAngularVelocity(vec3(0, 2, 0));
  w.Steps(30);
  EXPECT_TRUE(Finite(odd.transform().position()));
  EXPECT_TRUE(Finite(odd.gameObject().GetComponent<Rigidbody>()->angularVelocity()));
  EXPECT_GT(std::abs(free.angle()), 5.0f);
  EXPECT_NEAR(odd.angle(), free.angle(), 0.5f);
}

}  // namespace
}  // namespace mp::test
