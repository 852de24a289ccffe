// A steady physics step takes nothing from the heap: trigger pairs and contacts that come and
// go, contact stays, raycasts and sphere casts into storage the caller keeps, and bodies that
// shrink and grow (a new shape each step), once the scene has been through the same motions
// before. The physics library's own memory is counted too: it comes from the engine's pool.
#include <gtest/gtest.h>

#include <LinearMath/btAlignedAllocator.h>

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
  auto cycle = [&] {  // 200 steps: over the row and back, the ball pushed both ways
    for (int i = 0; i < 200; ++i) {
      float x = i < 100 ? -7 + 0.14f * float(i) : 7 - 0.14f * float(i - 100);
      sweep.transform().SetPosition(vec3(x, 0.5f, 0));
      rb.SetVelocity(vec3(i < 100 ? 2.0f : -2.0f, rb.velocity().y, 0));
      w.physics().RaycastAll(vec3(x, 3, 0), vec3(0, -1, 0), 10, hits);
      w.physics().SphereCastAll(vec3(x, 3, 0), 0.5f, vec3(0, -1, 0), hits);
      w.physics().Raycast(vec3(x, 3, 0), vec3(0, -1, 0), 10);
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
}

TEST(SteadyStep, BodiesShrinkingAndGrowingAllocateNothingOnceWarm) {
  PhysicsTestWorld w;
  w.Floor();
  auto& crate = w.Box("Crate", vec3(0, 0.5f, 0));
  PhysicsTestWorld::Body(crate);
  // Two solids on one body: its compound shape is made again for each new scale.
  auto& pair = w.Box("Pair", vec3(3, 0.5f, 0));
  PhysicsTestWorld::Body(pair);
  w.Box("Side", vec3(4, 0.5f, 0), vec3(1), &pair.transform());
  w.Steps(20);        // at rest on the floor
  auto cycle = [&] {  // 60 steps: down to half the size and back, as a shredded item shrinks
    for (int i = 0; i < 60; ++i) {
      float scale = 1 - 0.5f * std::abs(float(i - 30)) / 30;
      crate.transform().SetLocalScale(vec3(scale));
      pair.transform().SetLocalScale(vec3(scale));
      w.Steps(1);
    }
  };
  cycle();
  cycle();
  EXPECT_EQ(AllocationsIn(cycle), 0u);
}

TEST(SteadyStep, ThePhysicsLibrarysMemoryIsCountedAndComesBackForReuse) {
  void* big = nullptr;  // beyond the pool's classes: always fresh from the heap
  EXPECT_EQ(AllocationsIn([&] { big = btAlignedAlloc(100 * 1024, 16); }), 1u);
  btAlignedFree(big);
  void* first = btAlignedAlloc(300, 16);
  btAlignedFree(first);
  void* again = nullptr;
  EXPECT_EQ(AllocationsIn([&] { again = btAlignedAlloc(300, 16); }), 0u);
  EXPECT_EQ(again, first) << "the block just freed is handed out again";
  btAlignedFree(again);
}

}  // namespace
}  // namespace mp::test
