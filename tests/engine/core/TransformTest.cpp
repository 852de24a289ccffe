/*
 * Builds small object trees and checks how transforms turn local values into world values and
 * back. The Euler test needs no world; the others each make a fresh TestWorld, change local or
 * world values, parents or sibling order, and read the results through the tree. Several tests
 * write to a parent after its child has been read, because world values are kept between reads and
 * a stale one would show there. The reparenting test also counts heap allocations, and the last
 * one covers lookups by name, path and tag.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/AllocationCounter.h"
#include "support/TestWorld.h"

using mp::quat;
using mp::vec3;

namespace {

// The tolerance is absolute and applies to each component on its own. The default suits positions
// of ordinary size; the angle checks pass a wider one because they are in degrees.
void ExpectNear(vec3 a, vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Euler, AppliedZThenXThenYAndReadBackInRange) {
  // Yaw 90 turns forward (0,0,1) to right (1,0,0).
  ExpectNear(mp::EulerToQuat({0, 90, 0}) * vec3(0, 0, 1), {1, 0, 0});
  // Pitch 90 turns forward down.
  ExpectNear(mp::EulerToQuat({90, 0, 0}) * vec3(0, 0, 1), {0, -1, 0});
  // Z is applied first: roll 90 then yaw 90 takes up (0,1,0) to (-1,0,0) then to (0,0,1).
  ExpectNear(mp::EulerToQuat({0, 90, 90}) * vec3(0, 1, 0), {0, 0, 1});
  // The angles read back need not be the ones put in, only the same rotation expressed within [0,
  // 360): -10 comes back as 350 and 370 as 10.
  struct Case {
    vec3 in, out;
  };
  // Each pitch here lies strictly between -90 and 90, where a rotation has just one set of angles
  // in that range. A steeper pitch could come back as a different but equal triple.
  for (const Case& c : {Case{{10, 20, 30}, {10, 20, 30}}, Case{{-10, -20, -30}, {350, 340, 330}},
                        Case{{0, 370, 0}, {0, 10, 0}}, Case{{45, 270, 5}, {45, 270, 5}}}) {
    vec3 e = mp::QuatToEuler(mp::EulerToQuat(c.in));
    ExpectNear(e, c.out, 1e-2f);
    for (int i = 0; i < 3; ++i) {
      // The upper bound is exclusive. A tiny negative angle plus 360 can round to exactly 360.0f,
      // which this would catch.
      EXPECT_GE(e[i], 0.0f);
      EXPECT_LT(e[i], 360.0f);
    }
  }
}

TEST(Transform, WorldAndLocalThroughParents) {
  mp::test::TestWorld tw;
  auto& parent = tw.world().CreateObject("p");
  auto& child = tw.world().CreateObject("c", &parent.transform());
  parent.transform().SetLocalPosition({10, 0, 0});
  parent.transform().SetLocalEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({0, 0, 1});
  // The local (0,0,1) is scaled to (0,0,2), turned by yaw 90 to (2,0,0), then moved by the
  // parent's (10,0,0) to give 12.
  ExpectNear(child.transform().position(), {12, 0, 0});
  child.transform().SetPosition({10, 5, 0});
  // The world offset from the parent is (0,5,0); the yaw leaves it alone and dividing by scale 2
  // gives 2.5.
  ExpectNear(child.transform().localPosition(), {0, 2.5f, 0});
  ExpectNear(child.transform().forward(), {1, 0, 0});
  ExpectNear(child.transform().lossyScale(), {2, 2, 2});
  // Moving the parent moves the child (cached world values refresh).
  parent.transform().SetLocalPosition({0, 0, 0});
  ExpectNear(child.transform().position(), {0, 5, 0});
}

// World rotation and scale are kept between reads; every kind of change to the object or
// an ancestor must show in the next read, whatever was read before it (matrix or not).
TEST(Transform, CachedWorldRotationAndScaleFollowAncestors) {
  mp::test::TestWorld tw;
  auto& root = tw.world().CreateObject("root");
  auto& other = tw.world().CreateObject("other");
  auto& mid = tw.world().CreateObject("mid", &root.transform());
  auto& leaf = tw.world().CreateObject("leaf", &mid.transform());
  mp::Transform& r = root.transform();
  mp::Transform& m = mid.transform();
  mp::Transform& l = leaf.transform();
  // Mid and leaf are both turned, about different axes, so multiplying the rotations in the wrong
  // order gives a different result.
  m.SetLocalEulerAngles({10, 20, 30});
  l.SetLocalEulerAngles({0, 45, 0});
  other.transform().SetLocalEulerAngles({0, 0, 90});
  other.transform().SetLocalScale({1, 3, 1});
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // The steps build on each other: each starts from the tree the one before left. Reads inside a
  // step come before its write, so that some caches are fresh and others not when the change
  // arrives.
  const Step steps[] = {
      {"root turns, nothing read",
       [&] {
         r.SetLocalEulerAngles({0, 90, 0});
       }},
      {"root turns, its matrix read",
       [&] {
         (void)r.position();
         r.SetLocalEulerAngles({30, 0, 0});
       }},
      {"root turns, mid matrix read",
       [&] {
         (void)m.position();
         r.SetRotation(mp::EulerToQuat({0, 0, 15}));
       }},
      {"mid scales",
       [&] {
         m.SetLocalScale({2, 1, 0.5f});
       }},
      {"root scales, leaf matrix read",
       [&] {
         (void)l.position();
         r.SetLocalScale({4, 4, 4});
       }},
      {"mid moves to another parent", [&] { m.SetParent(&other.transform(), false); }},
      {"new parent turns",
       [&] {
         other.transform().SetLocalEulerAngles({5, 5, 5});
       }},
      {"mid moves back keeping the world", [&] { m.SetParent(&r, true); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    (void)l.rotation();  // fills the caches along the chain
    s.change();
    // Looked up after the change, since two of the steps give mid another parent. Either parent is
    // itself a root, so three local values make up the whole chain.
    const mp::Transform& top = *m.parent();
    // Compared without a tolerance, so the cached value has to come from the same product in the
    // same order, parent first.
    EXPECT_EQ(l.rotation(), top.localRotation() * m.localRotation() * l.localRotation());
    // World scale is the plain product per component, with rotation left out: once root has
    // scaled, (4,4,4) * (2,1,0.5) * (1,1,1) gives (8,4,2).
    EXPECT_EQ(l.lossyScale(), top.localScale() * m.localScale() * l.localScale());
    EXPECT_EQ(m.rotation(), top.localRotation() * m.localRotation());
  }
}

TEST(Transform, SetParentKeepsWorldOrLocal) {
  mp::test::TestWorld tw;
  auto& a = tw.world().CreateObject("a");
  auto& b = tw.world().CreateObject("b");
  a.transform().SetPosition({5, 0, 0});
  a.transform().SetEulerAngles({0, 90, 0});
  b.transform().SetPosition({1, 2, 3});
  b.transform().SetParent(&a.transform(), true);
  ExpectNear(b.transform().position(), {1, 2, 3});
  b.transform().SetParent(nullptr, true);
  ExpectNear(b.transform().position(), {1, 2, 3});
  b.transform().SetParent(&a.transform(), false);
  ExpectNear(b.transform().localPosition(), {1, 2, 3});
  // With false the local (1,2,3) stays. Yaw 90 turns it to (3,2,-1), and a's position (5,0,0)
  // makes that (8,2,-1).
  ExpectNear(b.transform().position(), {8, 2, -1});
}

TEST(Transform, ChildrenOrderFindAndCycles) {
  mp::test::TestWorld tw;
  auto& root = tw.world().CreateObject("Crane");
  auto& main = tw.world().CreateObject("Main", &root.transform());
  auto& arm = tw.world().CreateObject("Arm", &main.transform());
  auto& other = tw.world().CreateObject("Other", &root.transform());
  EXPECT_EQ(root.transform().GetChild(0), &main.transform());
  EXPECT_EQ(other.transform().GetSiblingIndex(), 1);
  other.transform().SetSiblingIndex(0);
  EXPECT_EQ(root.transform().GetChild(0), &other.transform());
  // Transform::Find starts below the transform, so the path leaves out "Crate", while the world's
  // FindPath begins with the root's name. The world's Find takes a bare name at any depth.
  EXPECT_EQ(root.transform().Find("Main/Arm"), &arm.transform());
  EXPECT_EQ(root.transform().Find("Main/Nope"), nullptr);
  EXPECT_EQ(tw.world().FindPath("Crane/Main/Arm"), &arm);
  EXPECT_EQ(tw.world().Find("Arm"), &arm);
  root.transform().SetParent(&arm.transform());  // would make a cycle: refused
  EXPECT_EQ(root.transform().parent(), nullptr);
}

// A transform readied for the children it will get in play takes them without the heap, and
// one that has had a child before takes the next the same way.
TEST(Transform, ReparentingOntoReadiedOrUsedPlacesTakesNothingFromTheHeap) {
  mp::test::TestWorld tw;
  auto& w = tw.world();
  mp::Transform& fork = w.CreateObject("Fork").transform();
  mp::Transform& place = w.CreateObject("Place", &fork).transform();
  mp::Transform& a = w.CreateObject("A").transform();
  mp::Transform& b = w.CreateObject("B").transform();
  place.ReserveChildren(2);
  EXPECT_EQ(mp::test::AllocationsIn([&] {
              a.SetParent(&place, true);
              b.SetParent(&place, false);
            }),
            0u);
  EXPECT_EQ(place.childCount(), 2);
  EXPECT_EQ(b.parent(), &place);
  // Dropped to the roots and taken onto a used place again.
  mp::Transform& used = w.CreateObject("Used", &fork).transform();
  // This first child may allocate, so it stays outside the count. Leaving again must keep the room
  // it made for the next child.
  a.SetParent(&used);
  a.SetParent(nullptr);
  // The way back to the roots is counted too, so rejoining them must not allocate either.
  EXPECT_EQ(mp::test::AllocationsIn([&] {
              for (int i = 0; i < 3; ++i) {
                b.SetParent(&used);
                b.SetParent(nullptr);
              }
            }),
            0u);
  EXPECT_EQ(used.childCount(), 0);
  EXPECT_EQ(b.parent(), nullptr);
}

TEST(Transform, FindSkipsHiddenObjectsAndTags) {
  mp::test::TestWorld tw;
  auto& a = tw.world().CreateObject("a");
  a.tag = "Junk";
  auto& b = tw.world().CreateObject("b");
  b.tag = "Junk";
  b.SetActive(false);
  EXPECT_EQ(tw.world().FindAllWithTag("Junk").size(), 1u);
  EXPECT_EQ(tw.world().Find("b"), nullptr);
  // A full path still reaches an inactive object, unlike the search by name or by tag.
  EXPECT_EQ(tw.world().FindPath("b"), &b);
}

}  // namespace
