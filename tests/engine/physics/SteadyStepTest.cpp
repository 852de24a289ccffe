// A steady physics step takes nothing from the heap: trigger pairs and contacts that come and
// go, contact stays, and raycasts and sphere casts into storage the caller keeps, once the
// scene has been through the same motions before.
#include <gtest/gtest.h>

#include "PhysicsTestWorld.h"
#include "support/AllocationCounter.h"

namespace mp::test {
namespace {

// Counts what it hears, without storing anything.
class EventCounter : public Behaviour {
 public:
  int enters = 0, exits = 0, contacts = 0, stays = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerExit(Collider&) override { ++exits; }
  void OnContactEnter(const Contact&) override { ++contacts; }
  void OnContactStay(const Contact&) override { ++stays; }
};

TEST(SteadyStep, PairsComingAndGoingAndQueriesAllocateNothingOnceWarm) {
  PhysicsTestWorld w;
  w.Floor();
  // A row of crates that a trigger sweeps over, to and fro, and a ball that rolls on the floor.
  for (int i = 0; i < 6; ++i)
    w.Box("Crate" + std::to_string(i), vec3(-5 + 2.0f * float(i), 0.5f, 0));
  auto& sweep = w.Sphere("Sweep", vec3(-7, 0.5f, 0), 0.8f);
  sweep.isTrigger = true;
  auto& heard = sweep.gameObject().AddComponent<EventCounter>();
  auto& ball = w.Sphere("Ball", vec3(0, 0.5f, 4));
  auto& rb = PhysicsTestWorld::Body(ball);
  auto& rolled = ball.gameObject().AddComponent<EventCounter>();
  std::vector<RaycastHit> hits;
  std::vector<RaycastHit> perOrigin[3];
  auto cycle = [&] {  // 200 steps: over the row and back, the ball pushed both ways
    for (int i = 0; i < 200; ++i) {
      float x = i < 100 ? -7 + 0.14f * float(i) : 7 - 0.14f * float(i - 100);
      sweep.transform().SetPosition(vec3(x, 0.5f, 0));
      rb.SetVelocity(vec3(i < 100 ? 2.0f : -2.0f, rb.velocity().y, 0));
      w.physics().RaycastAll(vec3(x, 3, 0), vec3(0, -1, 0), 10, hits);
      w.physics().SphereCastAll(vec3(x, 3, 0), 0.5f, vec3(0, -1, 0), hits);
      w.physics().Raycast(vec3(x, 3, 0), vec3(0, -1, 0), 10);
      const vec3 fan[] = {vec3(x, 3, -1), vec3(x, 3, 0), vec3(x, 3, 1)};
      w.physics().RaycastAny(fan, vec3(0, -1, 0), 10);
      w.physics().SphereCastAll(fan, 0.5f, vec3(0, -1, 0), "Untagged", perOrigin);
      w.Steps(1);
    }
  };
  cycle();
  cycle();
  int enters = heard.enters, stays = rolled.stays;
  EXPECT_EQ(AllocationsIn(cycle), 0u);
  EXPECT_EQ(heard.enters - enters, 6 * 2);  // the pairs did come and go while counted
  EXPECT_GT(rolled.stays - stays, 0);
  EXPECT_FALSE(hits.empty());
  EXPECT_FALSE(perOrigin[1].empty());
}

}  // namespace
}  // namespace mp::test
