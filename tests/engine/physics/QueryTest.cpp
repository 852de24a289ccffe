/*
 * Checks what ray and sphere queries report about colliders placed at known spots: which ones, in
 * what order and at what distance. Each test builds its own PhysicsTestWorld, runs a fixed step
 * where a moved transform or changed collider has to reach the physics, then queries and compares
 * names or distances. Filters by layer, trigger and tag are tested by making a collider that lies
 * in the way drop out. The queries that take several origins or a tag are held against the plain
 * query run alone, so the simple form serves as the reference for the others.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "PhysicsTestWorld.h"

namespace mp::test {
namespace {

// Keeps the order of the hits and any duplicates, so comparing the result with a list of names
// checks order and count as well as which colliders were hit.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> out;
  for (const RaycastHit& h : hits) out.push_back(h.collider->gameObject().name);
  return out;
}

// Three unit boxes on the x axis at 3, 6 and 9, made in a scrambled order.
struct Row {
  PhysicsTestWorld w;
  // Creation order differs from distance order along x, so hits left in the order the boxes were
  // made would fail the order checks.
  Row() {
    w.Box("Far", vec3(9, 0, 0));
    w.Box("Near", vec3(3, 0, 0));
    w.Box("Middle", vec3(6, 0, 0));
  }
};

TEST(Raycast, ReportsEveryColliderInDistanceOrder) {
  Row r;
  auto hits = r.w.physics().RaycastAll(vec3(0), vec3(1, 0, 0), 20);
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Near", "Middle", "Far"}));
  // Distance runs to the near face, not the centre: a unit box at 3 begins at 2.5.
  EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
  EXPECT_NEAR(hits[2].distance, 8.5f, 1e-3f);
  EXPECT_NEAR(hits[1].point.x, 5.5f, 1e-3f);
  EXPECT_NEAR(hits[1].normal.x, -1, 1e-4f);
  // With no Rigidbody on the box, the hit carries the collider's own transform; under a body it is
  // the body's, as a later test shows.
  EXPECT_EQ(hits[0].transform, &hits[0].collider->transform());
}

TEST(Raycast, LengthAndDirectionLimitWhatIsHit) {
  Row r;
  // The direction's own length must not stretch the ray. Six units reach the faces at 2.5 and 5.5
  // but not 8.5; multiplied by the 2 in the direction, the ray would reach 12 and report Far too.
  EXPECT_EQ(Names(r.w.physics().RaycastAll(vec3(0), vec3(2, 0, 0), 6)),
            (std::vector<std::string>{"Near", "Middle"}));
  EXPECT_TRUE(r.w.physics().RaycastAll(vec3(0), vec3(-1, 0, 0), 20).empty());
  // A zero direction gives no hits rather than a test of the starting point.
  EXPECT_TRUE(r.w.physics().RaycastAll(vec3(0), vec3(0), 20).empty());
  RaycastHit nearest;
  // Seen from x = 20 the row is reversed, so the nearest box is the one named Far, met at its face
  // at 9.5.
  ASSERT_TRUE(r.w.physics().Raycast(vec3(20, 0, 0), vec3(-1, 0, 0), 50, &nearest));
  EXPECT_EQ(nearest.collider->gameObject().name, "Far");
}

TEST(Raycast, StartingInsideAColliderDoesNotReportIt) {
  Row r;
  r.w.Sphere("Ball", vec3(12, 0, 0));
  // The ray starts at Near's centre, so Near is left out although the ray leaves through its far
  // face.
  EXPECT_EQ(Names(r.w.physics().RaycastAll(vec3(3, 0, 0), vec3(1, 0, 0), 20)),
            (std::vector<std::string>{"Middle", "Far", "Ball"}));
  EXPECT_TRUE(r.w.physics().RaycastAll(vec3(12, 0, 0), vec3(1, 0, 0), 20).empty());
}

TEST(Raycast, SkipsTheIgnoreRaycastLayer) {
  Row r;
  GameObject* middle = r.w.world().Find("Middle");
  // No step follows the change, so the queries below must already respect the new layer.
  middle->layer = LayerFromName("IgnoreRaycast");
  EXPECT_EQ(Names(r.w.physics().RaycastAll(vec3(0), vec3(1, 0, 0), 20)),
            (std::vector<std::string>{"Near", "Far"}));
  EXPECT_EQ(Names(r.w.physics().SphereCastAll(vec3(0), 0.2f, vec3(1, 0, 0))),
            (std::vector<std::string>{"Near", "Far"}));
}

TEST(Raycast, ReportsTriggersOnlyWhenSwitchedOn) {
  Row r;
  r.w.world().Find("Middle")->GetComponent<Collider>()->isTrigger = true;
  // Lets the physics take over the changed trigger flag before the first query.
  r.w.Steps(1);
  PhysicsWorld& p = r.w.physics();
  EXPECT_EQ(Names(p.RaycastAll(vec3(0), vec3(1, 0, 0), 20)),
            (std::vector<std::string>{"Near", "Far"}));
  EXPECT_EQ(Names(p.SphereCastAll(vec3(0), 0.2f, vec3(1, 0, 0))),
            (std::vector<std::string>{"Near", "Far"}));
  // This switch belongs to the world and holds for rays and sweeps alike. It takes effect at the
  // next query, without a step.
  p.queriesHitTriggers = true;
  EXPECT_EQ(Names(p.RaycastAll(vec3(0), vec3(1, 0, 0), 20)),
            (std::vector<std::string>{"Near", "Middle", "Far"}));
  EXPECT_EQ(Names(p.SphereCastAll(vec3(0), 0.2f, vec3(1, 0, 0))),
            (std::vector<std::string>{"Near", "Middle", "Far"}));
}

TEST(Raycast, FindsAChildColliderWhereItsParentMovedIt) {
  PhysicsTestWorld w;
  GameObject& arm = w.Object("Arm", vec3(0));
  // Box sets a world position, which here equals the local one because the arm is still at the
  // origin. Moving the arm to x = 10 therefore carries the hook to (10,-2,0).
  w.Box("Hook", vec3(0, -2, 0), vec3(1), &arm.transform());
  w.Steps(1);
  arm.transform().SetPosition(vec3(10, 0, 0));
  w.Steps(1);
  // The old place has to be empty as well; finding the hook at the new place alone would not show
  // that it left.
  EXPECT_TRUE(w.physics().RaycastAll(vec3(0, -2, -5), vec3(0, 0, 1), 10).empty());
  EXPECT_EQ(Names(w.physics().RaycastAll(vec3(10, -2, -5), vec3(0, 0, 1), 10)),
            std::vector<std::string>{"Hook"});
}

TEST(Raycast, FindsAChildColliderOfAMovingKinematicBody) {
  PhysicsTestWorld w;
  GameObject& magnet = w.Object("Magnet", vec3(0));
  auto& plate = w.Box("Plate", vec3(0, -2, 0), vec3(1), &magnet.transform());
  // The body sits on the parent and the plate has none of its own, so the plate is part of the
  // magnet's body and moves with it.
  w.Body(magnet.transform(), 1, true);
  w.Steps(1);
  magnet.transform().SetPosition(vec3(10, 0, 0));
  w.Steps(1);
  auto hits = w.physics().RaycastAll(vec3(10, -2, -5), vec3(0, 0, 1), 10);
  ASSERT_EQ(hits.size(), 1u);
  // The collider names the part that was struck, even though the transform in the same hit is that
  // of the body holding it.
  EXPECT_EQ(hits[0].collider, &plate);
  EXPECT_EQ(hits[0].transform, &magnet.transform());  // the body's transform
  EXPECT_TRUE(w.physics().RaycastAll(vec3(0, -2, -5), vec3(0, 0, 1), 10).empty());
}

TEST(Raycast, SeesChangedColliderFieldsAfterAStep) {
  PhysicsTestWorld w;
  auto& box = w.Box("Crate", vec3(0));
  box.size = vec3(4, 1, 1);
  box.center = vec3(0, 0, 0);
  w.Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(w.physics().Raycast(vec3(-5, 0, 0), vec3(1, 0, 0), 10, &hit));
  // A box 4 wide starts at x = -2, which is 3 from the origin at -5. The unit size it was made
  // with would give 4.5.
  EXPECT_NEAR(hit.distance, 3, 1e-3f);
}

// A fan of rays asked together answers as the rays asked one by one would, whatever the
// filters, the fan's spread and the ways a ray can be refused.
TEST(Raycast, AnyOfAFanAgreesWithEachRayAlone) {
  Row r;
  r.w.Sphere("Ball", vec3(12, 0, 0));
  // High lies on a line of its own at y = 3, so a ray there meets nothing but a trigger. Aside
  // does the same for the ignored layer at z = 2.
  r.w.Box("High", vec3(6, 3, 0)).isTrigger = true;
  r.w.Box("Aside", vec3(3, 0, 2)).gameObject().layer = LayerFromName("IgnoreRaycast");
  GameObject& arm = r.w.Object("Arm", vec3(0));
  r.w.Box("Hook", vec3(0, -3, 0), vec3(1), &arm.transform());
  r.w.Steps(1);
  arm.transform().SetPosition(vec3(20, 0, 0));  // moved: the physics follows at the next step
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<vec3> origins;
    vec3 direction;
    float length;
    bool triggers;
    bool hit;
  };
  // Each case states its expected answer. In the reaching fan only the ray from the origin hits,
  // at 2.5 of its 4 units; the short fan stops at 2. Hook's two cases rely on there being no step
  // since the arm moved, so it is still found at x = 0 and not yet at x = 20.
  const Case cases[] = {
      {"one ray along the row", {vec3(0)}, vec3(1, 0, 0), 20, false, true},
      {"a fan reaching the row",
       {vec3(0, 5, 0), vec3(0, 3, 0), vec3(0)},
       vec3(1, 0, 0),
       4,
       false,
       true},
      {"a fan short of the row",
       {vec3(0, 0.2f, 0), vec3(0, -0.2f, 0)},
       vec3(1, 0, 0),
       2,
       false,
       false},
      {"only the trigger in the way", {vec3(0, 3, 0)}, vec3(1, 0, 0), 20, false, false},
      {"the trigger when switched on", {vec3(0, 3, 0)}, vec3(1, 0, 0), 20, true, true},
      {"only the ignored layer", {vec3(0, 0, 2)}, vec3(1, 0, 0), 5, false, false},
      {"starting inside the last", {vec3(12, 0, 0)}, vec3(1, 0, 0), 20, false, false},
      {"the moved child where it goes", {vec3(20, -3, -5)}, vec3(0, 0, 1), 10, false, false},
      {"the moved child where it was", {vec3(0, -3, -5)}, vec3(0, 0, 1), 10, false, true},
      {"endless length", {vec3(0, 9, 0), vec3(-50, 0, 0)}, vec3(1, 0, 0), inf, false, true},
      {"a refused origin beside a good one", {vec3(nan), vec3(0)}, vec3(1, 0, 0), 20, false, true},
      {"no direction", {vec3(0)}, vec3(0), 20, false, false},
      {"no length", {vec3(0)}, vec3(1, 0, 0), 0, false, false},
      {"no rays", {}, vec3(1, 0, 0), 20, false, false},
      {"a slanted fan", {vec3(0, 0, -0.4f), vec3(0, 0, 0.4f)}, vec3(1, 0.01f, 0), 30, false, true},
  };
  PhysicsWorld& p = r.w.physics();
  for (const Case& c : cases) {
    // Set for every case because they share one world; otherwise a case with triggers on would
    // change those after it.
    p.queriesHitTriggers = c.triggers;
    // With no origins any_of gives false, which is also what RaycastAny has to answer for an empty
    // fan.
    bool alone = std::any_of(c.origins.begin(), c.origins.end(),
                             [&](vec3 o) { return p.Raycast(o, c.direction, c.length); });
    // The single rays are checked against the stated answer first. Without this, both forms could
    // be wrong in the same way and still agree.
    EXPECT_EQ(alone, c.hit) << c.what;
    EXPECT_EQ(p.RaycastAny(c.origins, c.direction, c.length), alone) << c.what;
  }
}

TEST(SphereCast, ReportsCollidersAtAnyDistanceAlongItsWay) {
  PhysicsTestWorld w;
  w.Box("Near", vec3(0, 0, 10));
  // The two radii add up to 1, more than the 0.6 sideways offset. They touch when the centres are
  // sqrt(1 - 0.36) = 0.8 apart along z, at a distance of about 499.2.
  w.Sphere("Far", vec3(0.6f, 0, 500), 0.5f);  // off the axis, but within the sphere's reach
  w.Box("Aside", vec3(5, 0, 200));
  auto hits = w.physics().SphereCastAll(vec3(0), 0.5f, vec3(0, 0, 1));
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Near", "Far"}));
  // The box's near face is at 9.5, and the sphere's centre stops its radius of 0.5 before it.
  EXPECT_NEAR(hits[0].distance, 9, 1e-2f);
  EXPECT_GT(hits[1].distance, 498);
  EXPECT_LT(hits[1].distance, 500);
}

// Unlike a ray, a sweep does report the collider it begins in. There is no surface in front to
// measure, so the distance is exactly 0 and the normal points back against the direction of the
// sweep.
TEST(SphereCast, ReportsWhatItStartsInAtDistanceZero) {
  PhysicsTestWorld w;
  w.Box("Around", vec3(0), vec3(4));
  w.Box("Ahead", vec3(0, 0, 10));
  auto hits = w.physics().SphereCastAll(vec3(0), 0.5f, vec3(0, 0, 1));
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"Around", "Ahead"}));
  EXPECT_EQ(hits[0].distance, 0);
  EXPECT_NEAR(hits[0].normal.z, -1, 1e-5f);
}

// A sweep that asks for one tag reports exactly the tagged hits of the full sweep, in its
// order and at its distances: what the sphere starts in, loose colliders, and the children of
// one body whose solids carry different tags.
TEST(SphereCast, WithATagReportsTheTaggedHitsOfTheFullSweep) {
  PhysicsTestWorld w;
  w.Box("Around", vec3(0), vec3(4)).gameObject().tag = "Junk";
  w.Box("Wall", vec3(0, 0, 6));
  w.Box("Crate", vec3(0.3f, 0, 9)).gameObject().tag = "Junk";
  // One body holds a tagged Bin and an untagged Frame, and Cart itself is given no tag. The tag
  // must therefore be looked up on each collider's own object, not on the body's.
  GameObject& cart = w.Object("Cart", vec3(0, 0, 14));
  w.Box("Bin", vec3(0, 0, 14), vec3(1), &cart.transform()).gameObject().tag = "Junk";
  w.Box("Frame", vec3(0, 0, 17), vec3(1), &cart.transform());
  w.Body(cart.transform(), 1, true);
  w.Sphere("Ball", vec3(0, 0, 30), 0.5f).gameObject().tag = "Junk";
  w.Steps(1);
  PhysicsWorld& p = w.physics();
  std::vector<RaycastHit> all, tagged;
  p.SphereCastAll(vec3(0), 0.5f, vec3(0, 0, 1), all);
  p.SphereCastAll(vec3(0), 0.5f, vec3(0, 0, 1), "Junk", tagged);
  // Cuts the full sweep down to its tagged hits and keeps their order, which makes it the expected
  // result for the tagged sweep.
  std::erase_if(all,
                [](const RaycastHit& h) { return !h.collider->gameObject().CompareTag("Junk"); });
  ASSERT_EQ(Names(tagged), (std::vector<std::string>{"Around", "Crate", "Bin", "Ball"}));
  // Also ensures equal sizes, which the loop needs because it indexes both lists by the same i.
  ASSERT_EQ(Names(tagged), Names(all));
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(tagged[i].distance, all[i].distance) << i;
    EXPECT_EQ(tagged[i].point, all[i].point) << i;
    EXPECT_EQ(tagged[i].transform, all[i].transform) << i;
  }
  // The list still holds four hits from the sweep before, so the query must clear what it is given
  // even when it finds nothing.
  p.SphereCastAll(vec3(0), 0.5f, vec3(0, 0, 1), "Nothing", tagged);
  EXPECT_TRUE(tagged.empty());
}

// Sweeps side by side, asked together, give each the hits it gives alone, bit for bit.
TEST(SphereCast, SeveralOriginsGiveEachTheHitsOfItsOwnSweep) {
  PhysicsTestWorld w;
  w.Box("Low", vec3(0, 0, 10)).gameObject().tag = "Junk";
  w.Box("High", vec3(0.2f, 8, 30), vec3(2)).gameObject().tag = "Junk";
  // Spans y from -2 to 10 and so crosses both lanes, at y = 0 and y = 8. One collider must then
  // appear in the lists of both origins.
  w.Box("Both", vec3(0, 4, 50), vec3(1, 12, 1)).gameObject().tag = "Junk";
  w.Box("Untagged", vec3(0, 8, 20));
  // Encloses the start of the high lane only, so one sweep of a pair has a hit at distance zero
  // and the other does not.
  w.Box("Around", vec3(0, 8, 0), vec3(3)).gameObject().tag = "Junk";
  w.Box("FarAside", vec3(9, 0, 40)).gameObject().tag = "Junk";
  w.Steps(1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<vec3> origins;
    vec3 direction;
  };
  // Swapping the origins shows that results follow the position in the list. The NaN origin must
  // get what it gets alone, without disturbing its neighbour, and the slanted direction is not of
  // unit length.
  const Case cases[] = {
      {"low and high", {vec3(0), vec3(0, 8, 0)}, vec3(0, 0, 1)},
      {"high first", {vec3(0, 8, 0), vec3(0)}, vec3(0, 0, 1)},
      {"slanted", {vec3(-1, 0, 0), vec3(-1, 8, 0)}, vec3(0.02f, 0, 1)},
      {"a refused origin first", {vec3(nan), vec3(0, 8, 0)}, vec3(0, 0, 1)},
      {"backwards", {vec3(0, 0, 60), vec3(0, 8, 60)}, vec3(0, 0, -1)},
  };
  PhysicsWorld& p = w.physics();
  for (const Case& c : cases) {
    // One list per origin, made before the call: list k receives the hits of origin k.
    std::vector<std::vector<RaycastHit>> together(c.origins.size());
    p.SphereCastAll(c.origins, 0.5f, c.direction, "Junk", together);
    for (size_t k = 0; k < c.origins.size(); ++k) {
      std::vector<RaycastHit> alone;
      p.SphereCastAll(c.origins[k], 0.5f, c.direction, "Junk", alone);
      // Stops the test on a mismatch, since the loop below reads both lists up to the length of
      // the single one.
      ASSERT_EQ(Names(together[k]), Names(alone)) << c.what << ", origin " << k;
      for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(together[k][i].distance, alone[i].distance) << c.what;
        EXPECT_EQ(together[k][i].point, alone[i].point) << c.what;
        EXPECT_EQ(together[k][i].normal, alone[i].normal) << c.what;
      }
    }
  }
  // Pins the real answer for the first case, because the comparison above would also pass if both
  // forms found nothing. Untagged lies in the high lane but is left out for lack of the tag.
  std::vector<std::vector<RaycastHit>> pair(2);
  p.SphereCastAll(cases[0].origins, 0.5f, vec3(0, 0, 1), "Junk", pair);
  EXPECT_EQ(Names(pair[0]), (std::vector<std::string>{"Low", "Both"}));
  EXPECT_EQ(Names(pair[1]), (std::vector<std::string>{"Around", "High", "Both"}));
}

TEST(Layers, NamesAndNumbers) {
  struct Case {
    const char* name;
    int layer;
  };
  // Each pair is checked in both directions, so a name and its number have to lead back to each
  // other.
  for (const Case& c : {Case{"Default", 0}, Case{"IgnoreRaycast", 2}, Case{"UI", 5}}) {
    EXPECT_EQ(LayerFromName(c.name), c.layer) << c.name;
    EXPECT_EQ(LayerName(c.layer), c.name);
  }
  // An unknown name gives -1, which cannot be mistaken for the Default layer, 0.
  EXPECT_EQ(LayerFromName("Water"), -1);
  EXPECT_EQ(LayerName(7), "");
}

}  // namespace
}  // namespace mp::test
