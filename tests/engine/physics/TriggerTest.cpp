/*
 * Checks the enter and exit events that trigger colliders report when colliders are moved, scaled,
 * switched or destroyed. Each test builds its own PhysicsTestWorld, marks a collider with
 * isTrigger, attaches an event log, makes a change and steps the physics before reading the log. A
 * log keeps its entries from the start of the test, so an expected list is the whole history, and
 * one with a single enter also proves that nothing was repeated or ended.
 */
#include <gtest/gtest.h>

#include "PhysicsTestWorld.h"

namespace mp::test {
namespace {

// None means a collider with no body at all, which the case names below call static.
enum class BodyKind { None, Kinematic, Dynamic };

struct PassCase {
  // Becomes the test's name suffix, so it must be unique within the table and use only characters
  // googletest accepts there.
  const char* name;
  BodyKind sphereBody;
  BodyKind triggerBody;
};

// None has to return early: past that line every kind other than Kinematic passes false for the
// kinematic flag and would get a dynamic body.
void Give(Component& c, BodyKind kind) {
  if (kind == BodyKind::None) return;
  PhysicsTestWorld::Body(c, 1, kind == BodyKind::Kinematic, false);
}

class TriggerPass : public ::testing::TestWithParam<PassCase> {};

// A sphere moved by script through a trigger box: one enter and one exit on each side.
TEST_P(TriggerPass, OneEnterAndOneExitForBothSides) {
  const PassCase& c = GetParam();
  PhysicsTestWorld w;
  auto& zone = w.Box("Zone", vec3(0), vec3(2));
  zone.isTrigger = true;
  Give(zone, c.triggerBody);
  auto& junk = w.Sphere("Junk", vec3(-5, 0, 0));
  Give(junk, c.sphereBody);
  auto& zoneLog = w.Events(zone);
  auto& junkLog = w.Events(junk);
  for (int i = 0; i <= 100; ++i) {
    // The position is computed from i rather than accumulated: i = 0 gives x = -5, i = 50 the
    // zone's centre and i = 100 x = 5. The path starts and ends clear of the zone, so both an
    // enter and an exit must occur.
    junk.transform().SetPosition(vec3(-5 + 0.1f * i, 0, 0));
    w.Steps(1);
  }
  EXPECT_EQ(zoneLog.events, (std::vector<std::string>{"enter Junk", "exit Junk"}));
  EXPECT_EQ(junkLog.events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
  // An assertion that stops the test, because others[0] is read from this log next.
  ASSERT_EQ(zoneLog.others.size(), 2u);
  EXPECT_EQ(zoneLog.others[0], &junk);
  EXPECT_EQ(junkLog.others[0], &zone);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, TriggerPass,
    ::testing::Values(PassCase{"StaticThroughStatic", BodyKind::None, BodyKind::None},
                      PassCase{"KinematicThroughStatic", BodyKind::Kinematic, BodyKind::None},
                      PassCase{"DynamicThroughStatic", BodyKind::Dynamic, BodyKind::None},
                      PassCase{"StaticThroughKinematic", BodyKind::None, BodyKind::Kinematic},
                      PassCase{"DynamicThroughKinematic", BodyKind::Dynamic, BodyKind::Kinematic}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TriggerVolume, MovedOverStaticCollidersCatchesThem) {
  PhysicsTestWorld w;
  w.Box("Scrap", vec3(6, 0, 0));
  auto& magnet = w.Sphere("MagnetZone", vec3(0, 0, 0), 1);
  magnet.isTrigger = true;
  auto& log = w.Events(magnet);
  // Steps taken while the two are 6 units apart show that nothing is reported without an overlap.
  // The scrap has no body and never moves, so the later enter can come only from moving the
  // trigger.
  w.Steps(2);
  EXPECT_TRUE(log.events.empty());
  magnet.transform().SetPosition(vec3(6, 0.5f, 0));
  w.Steps(1);
  EXPECT_EQ(log.events, std::vector<std::string>{"enter Scrap"});
}

TEST(TriggerVolume, ScaledUpCatchesWhatItMissedBefore) {
  PhysicsTestWorld w;
  GameObject& magnet = w.Object("Magnet", vec3(0));
  // The zone is a child of the magnet, so the parent's scale multiplies its radius. At scale 1 it
  // reaches x = 1, while the scrap's near edge is at 2.5 - 0.5 = 2.0.
  auto& zone = w.Sphere("MagnetZone", vec3(0), 1, &magnet.transform());
  zone.isTrigger = true;
  w.Sphere("Scrap", vec3(2.5f, 0, 0), 0.5f);
  auto& log = w.Events(zone);
  w.Steps(2);
  EXPECT_TRUE(log.events.empty());
  magnet.transform().SetLocalScale(vec3(2.2f));  // radius 2.2 reaches into the scrap at 2.0
  w.Steps(1);
  EXPECT_EQ(log.events, std::vector<std::string>{"enter Scrap"});
  magnet.transform().SetLocalScale(vec3(1));
  w.Steps(1);
  EXPECT_EQ(log.Count("exit Scrap"), 1);
}

TEST(TriggerVolume, FollowsAMovingParent) {
  PhysicsTestWorld w;
  GameObject& crane = w.Object("Crane", vec3(0, 5, 0));
  // Positions are given in world space even with a parent: the zone hangs one unit below the
  // crane. At i = 10 the crane is at (10, 5, 0) and the zone at (10, 4, 0), right on the scrap,
  // and the loop ends there, so no exit follows.
  auto& zone = w.Box("MagnetZone", vec3(0, 4, 0), vec3(1), &crane.transform());
  zone.isTrigger = true;
  w.Box("Scrap", vec3(10, 4, 0));
  auto& log = w.Events(zone);
  for (int i = 1; i <= 10; ++i) {
    crane.transform().SetPosition(vec3(float(i), 5, 0));
    w.Steps(1);
  }
  EXPECT_EQ(log.events, std::vector<std::string>{"enter Scrap"});
}

TEST(TriggerVolume, TwoTriggersTellEachOther) {
  PhysicsTestWorld w;
  auto& a = w.Box("ZoneA", vec3(0));
  a.isTrigger = true;
  auto& b = w.Box("ZoneB", vec3(5, 0, 0));
  b.isTrigger = true;
  auto& logA = w.Events(a);
  auto& logB = w.Events(b);
  w.Steps(1);
  b.transform().SetPosition(vec3(0.5f, 0, 0));
  // The overlap lasts for several steps, yet each side may log its enter only once.
  w.Steps(3);
  EXPECT_EQ(logA.events, std::vector<std::string>{"enter ZoneB"});
  EXPECT_EQ(logB.events, std::vector<std::string>{"enter ZoneA"});
}

// The zone of radius 2 overlaps both the box on its own object and the plate one unit below. The
// plate is a child without a body of its own, so it counts as part of the magnet's body; if either
// pair were not filtered out, the log would show an enter.
TEST(TriggerVolume, CollidersOfOneObjectOrOneBodyIgnoreEachOther) {
  PhysicsTestWorld w;
  GameObject& magnet = w.Object("Magnet", vec3(0));
  magnet.AddComponent<BoxCollider>();
  auto& zone = magnet.AddComponent<SphereCollider>();
  zone.isTrigger = true;
  zone.radius = 2;
  w.Box("Plate", vec3(0, -1, 0), vec3(1, 0.2f, 1), &magnet.transform());
  w.Body(magnet.transform(), 1, true);
  auto& log = w.Events(zone);
  w.Steps(3);
  EXPECT_TRUE(log.events.empty());
}

TEST(TriggerVolume, ChildColliderEventsAlsoReachTheBodyObject) {
  PhysicsTestWorld w;
  auto& zone = w.Box("Shredder", vec3(0), vec3(2));
  zone.isTrigger = true;
  GameObject& junk = w.Object("Junk", vec3(0, 5, 0));
  w.Box("Part", vec3(0, 5, 0), vec3(0.5f), &junk.transform());
  w.Body(junk.transform(), 1, true);
  // The log sits on the parent, which has the body but no collider. The collider is on the child,
  // so the event arrives here only by way of the body.
  auto& junkLog = w.Events(junk.transform());
  w.Steps(1);
  junk.transform().SetPosition(vec3(0));
  w.Steps(1);
  EXPECT_EQ(junkLog.events, std::vector<std::string>{"enter Shredder"});
}

TEST(TriggerVolume, DisabledColliderNeitherTriggersNorIsHit) {
  PhysicsTestWorld w;
  auto& zone = w.Box("Zone", vec3(0), vec3(2));
  zone.isTrigger = true;
  auto& junk = w.Sphere("Junk", vec3(0));
  junk.SetEnabled(false);
  auto& log = w.Events(zone);
  w.Steps(3);
  EXPECT_TRUE(log.events.empty());
  // The ray runs along x through the origin, so it crosses the enabled zone too. An empty result
  // therefore also shows that this query leaves triggers out, and the single hit expected further
  // down is the sphere.
  EXPECT_TRUE(w.physics().RaycastAll(vec3(-5, 0, 0), vec3(1, 0, 0), 10).empty());
  junk.SetEnabled(true);
  w.Steps(1);
  EXPECT_EQ(log.events, std::vector<std::string>{"enter Junk"});
  EXPECT_EQ(w.physics().RaycastAll(vec3(-5, 0, 0), vec3(1, 0, 0), 10).size(), 1u);
}

TEST(TriggerVolume, ChangingIsTriggerAtRunTimeTakesEffect) {
  PhysicsTestWorld w;
  auto& zone = w.Box("Zone", vec3(0), vec3(2));
  auto& log = w.Events(zone);
  w.Sphere("Junk", vec3(0));
  w.Steps(2);
  EXPECT_TRUE(log.events.empty());  // two static solids
  // Nothing moves here: the overlap already existed between two solids, and setting the field
  // alone must be enough for a following step to report it.
  zone.isTrigger = true;
  w.Steps(2);
  EXPECT_EQ(log.events, std::vector<std::string>{"enter Junk"});
}

// How an overlap ends when one side goes away (the rules in PhysicsWorld.h).
struct EndCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything; the world and
  // the collider are passed in instead.
  void (*end)(World&, SphereCollider& junk);
  bool exitExpected;
};

class TriggerOverlapEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(TriggerOverlapEnd, ExitOnlyWhenTheColliderSurvives) {
  const EndCase& c = GetParam();
  PhysicsTestWorld w;
  auto& zone = w.Box("Zone", vec3(0), vec3(2));
  zone.isTrigger = true;
  auto& zoneLog = w.Events(zone);
  auto& junk = w.Sphere("Junk", vec3(0));
  w.Steps(1);
  ASSERT_EQ(zoneLog.events, std::vector<std::string>{"enter Junk"});
  // In the destroy cases junk must not be used after this call, so the checks below read only the
  // names stored in the log.
  c.end(w.world(), junk);
  w.Steps(3);
  EXPECT_EQ(zoneLog.Count("exit Junk"), c.exitExpected ? 1 : 0);
  // The total catches stray events that counting exits would miss, such as a second enter: 2 is
  // enter plus exit, 1 is the enter alone.
  EXPECT_EQ(zoneLog.events.size(), c.exitExpected ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TriggerOverlapEnd,
    ::testing::Values(
        EndCase{"ColliderDisabled", [](World&, SphereCollider& j) { j.SetEnabled(false); }, true},
        EndCase{"ObjectMadeInactive",
                [](World&, SphereCollider& j) { j.gameObject().SetActive(false); }, true},
        EndCase{"ColliderDestroyed", [](World& w, SphereCollider& j) { w.Destroy(j); }, false},
        EndCase{"ObjectDestroyed", [](World& w, SphereCollider& j) { w.Destroy(j.gameObject()); },
                false}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test that does not use the fixture of the same name; the parameterised ones run under
// the Rules/ prefix, so the two groups stay separate.
TEST(TriggerOverlapEnd, ReenabledColliderEntersAgain) {
  PhysicsTestWorld w;
  auto& zone = w.Box("Zone", vec3(0), vec3(2));
  zone.isTrigger = true;
  auto& log = w.Events(zone);
  auto& junk = w.Sphere("Junk", vec3(0));
  w.Steps(1);
  junk.gameObject().SetActive(false);
  // This step lets the world see the inactive state; the exit has to be logged between the two
  // enters.
  w.Steps(1);
  junk.gameObject().SetActive(true);
  w.Steps(1);
  EXPECT_EQ(log.events, (std::vector<std::string>{"enter Junk", "exit Junk", "enter Junk"}));
}

// The reverse of the cases above: the trigger itself is switched off, and the collider that was
// inside it, still enabled, must hear the exit.
TEST(TriggerOverlapEnd, DisabledTriggerTellsWhatItHeld) {
  PhysicsTestWorld w;
  auto& zone = w.Box("Zone", vec3(0), vec3(2));
  zone.isTrigger = true;
  auto& junk = w.Sphere("Junk", vec3(0));
  auto& junkLog = w.Events(junk);
  w.Steps(1);
  zone.SetEnabled(false);
  w.Steps(1);
  EXPECT_EQ(junkLog.events, (std::vector<std::string>{"enter Zone", "exit Zone"}));
}

}  // namespace
}  // namespace mp::test
