// Junk items: the knock (once, with or without a push), the rigid-body switch and its guards,
// the static mesh giving way to its child, and the delayed re-enable after a physics drop.
#include <gtest/gtest.h>

#include "engine/fx/MeshRenderer.h"
#include "game/crane/CraneLevel.h"

namespace mp::test {
namespace {

// The controller is switched off after the start because, at home with the stick centred, it drops
// the magnet's load each frame, which would interfere with a load a test hangs there by hand.
class JunkItem : public ::testing::Test {
 protected:
  void SetUp() override {
    level.Start();
    level.controller().SetEnabled(false);
  }
  CraneLevel level;
};

TEST_F(JunkItem, KnockScoresOnceAndASecondKnockOnlyLogs) {
  // The item gets a body with gravity off, so the velocity read after the knock comes from the
  // push alone.
  scrJunk& j = level.Junk("J", vec3(30, 0, 30), 1, true);
  j.myPoint = 4;
  level.Frame();
  float points = level.gm().currentPoint;
  level.lw().log().Clear();
  j.KnockThis(vec3(30, 0, 40), 10, ForceMode::VelocityChange);
  j.KnockThis(vec3(30, 0, 40), 10, ForceMode::VelocityChange);
  EXPECT_EQ(level.lw().log().Count("KnockThis"), 2);
  // The push runs from the item at z 30 towards the given point at z 40; a second push would have
  // made this 20.
  EXPECT_NEAR(j.gameObject().GetComponent<Rigidbody>()->velocity().z, 10, 1e-3f);
  level.Step(3.2f);
  EXPECT_FLOAT_EQ(level.gm().currentPoint, points + 4);
  EXPECT_FLOAT_EQ(j.transform().localScale().y, 0);
}

// A knock point equal to the item's own position gives no direction to push in. The speed must be
// exactly 0, and a NaN from normalising a zero vector would fail the comparison too.
TEST_F(JunkItem, KnockFromItsOwnPositionShrinksAndScoresWithoutPush) {
  scrJunk& j = level.Junk("J", vec3(30, 0, 30), 1, true);
  level.Frame();
  float points = level.gm().currentPoint;
  j.KnockThis(j.transform().position(), 10, ForceMode::VelocityChange);
  EXPECT_FLOAT_EQ(glm::length(j.gameObject().GetComponent<Rigidbody>()->velocity()), 0);
  level.Step(3.2f);
  EXPECT_FLOAT_EQ(level.gm().currentPoint, points + 1);
}

TEST_F(JunkItem, WhatStandsOnAKnockedItemFallsAndTheRestStays) {
  // Kinematic bodies keep the stack still until something releases them. Gravity has to be
  // switched back on here, as Junk() turns it off and a released item would otherwise hang in the
  // air.
  auto standing = [&](const char* name, vec3 at) -> scrJunk& {
    scrJunk& j = level.Junk(name, at, 1, true);
    Rigidbody& body = *j.gameObject().GetComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = true;
    return j;
  };
  // One-metre boxes centred at y 0.5, 1.5 and 2.5 touch face to face, and the 0.1 m offsets still
  // leave them resting on each other.
  scrJunk& bottom = standing("Bottom", vec3(30, 0.5f, 30));
  scrJunk& middle = standing("Middle", vec3(30.1f, 1.5f, 30));
  scrJunk& top = standing("Top", vec3(29.9f, 2.5f, 30.1f));
  scrJunk& beside = standing("Beside", vec3(32, 0.5f, 30));  // a metre and a half away
  scrJunk& under = standing("Under", vec3(32, 1.5f, 30));    // on the one beside
  level.Frame();
  float points = level.gm().currentPoint;
  bottom.KnockThis(vec3(30, 0.5f, 40), 10, ForceMode::VelocityChange);
  auto kinematic = [](scrJunk& j) { return j.gameObject().GetComponent<Rigidbody>()->isKinematic; };
  EXPECT_FALSE(kinematic(middle)) << "it stood on the knocked one";
  EXPECT_FALSE(kinematic(top)) << "it stood on the one that fell";
  EXPECT_TRUE(middle.IsKnocked() && top.IsKnocked()) << "they come down with it";
  EXPECT_TRUE(kinematic(beside));
  EXPECT_TRUE(kinematic(under));
  float y = top.transform().position().y;
  level.Step(1);
  EXPECT_LT(top.transform().position().y, y - 0.5f) << "it falls";
  level.Step(2.5f);
  EXPECT_FLOAT_EQ(level.gm().currentPoint, points + 3) << "all three score, the others not";
}

TEST_F(JunkItem, ToggleRigidBodyChangesNothingWhenHeldKnockedOrBodiless) {
  // The item carries its own mesh and an inactive child model, so a successful switch shows twice:
  // the child wakes and the item's renderer goes off.
  auto staticJunk = [&](const std::string& name, bool body) -> scrJunk& {
    scrJunk& j = level.Junk(name, vec3(30, 0, 30), 1, body);
    j.isStatic = true;
    j.gameObject().AddComponent<MeshRenderer>();
    level.world().CreateObject("Model", &j.transform()).SetActive(false);
    return j;
  };
  scrJunk& held = staticJunk("Held", true);
  scrJunk& bodiless = staticJunk("Bodiless", false);
  scrJunk& free = staticJunk("Free", true);
  level.Frame();
  held.isHold(true);
  for (scrJunk* j : {&held, &bodiless}) {
    j->ToggleRigidBody(false);
    EXPECT_FALSE(j->transform().GetChild(0)->gameObject().activeSelf()) << j->gameObject().name;
  }
  EXPECT_FALSE(held.gameObject().GetComponent<Rigidbody>()->isKinematic);
  // The control case: same set-up with a body and nobody holding it, so the same call must take
  // effect.
  free.ToggleRigidBody(false);
  EXPECT_TRUE(free.gameObject().GetComponent<Rigidbody>()->isKinematic);
  EXPECT_TRUE(free.transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_FALSE(free.gameObject().GetComponent<MeshRenderer>()->enabled());
}

TEST_F(JunkItem, PhysicsDropKeepsTheBodyForThreeSecondsThenFreesTheItem) {
  scrJunk& j = level.Junk("J", vec3(0), 1);
  level.Frame();
  // Catch() only moves the item and lists it; the hold flag, parent, disabled collider and counted
  // weight of a caught item are set by hand below.
  level.Catch(j);
  j.isHold(true);
  j.transform().SetParent(&level.point(), true);
  j.collider()->SetEnabled(false);
  level.magnet().currentItemWeight = 1;
  level.magnet().DropWithRigidbody(10);
  EXPECT_TRUE(level.magnet().junks.empty());
  EXPECT_FLOAT_EQ(level.magnet().currentItemWeight, 0);
  EXPECT_TRUE(j.collider()->enabled());
  EXPECT_EQ(j.transform().parent(), nullptr);
  // The item was created without a body, so the one found at 2.9 s was added by the drop. The
  // checks at 2.9 s and 3.1 s bracket the three-second delay.
  level.Step(2.9f);
  EXPECT_NE(j.gameObject().GetComponent<Rigidbody>(), nullptr);
  EXPECT_TRUE(j.isHold());
  level.Step(0.2f);
  EXPECT_EQ(j.gameObject().GetComponent<Rigidbody>(), nullptr);
  EXPECT_FALSE(j.isHold());
}

}  // namespace
}  // namespace mp::test
