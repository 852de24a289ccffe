/*
 * Sets boxes on a floor and checks the events that the colliders' logs receive: one contact when
 * two begin to touch, then a stay per step while the body is awake. Pairs that give no contact are
 * covered too: static with kinematic, and those with a trigger.
 */
#include <gtest/gtest.h>

#include "PhysicsTestWorld.h"

namespace mp::test {
namespace {

TEST(Contacts, EnterOnceThenStayEachStepOnBothSides) {
  PhysicsTestWorld w;
  auto& floor = w.Floor();
  floor.gameObject().tag = "Ground";
  auto& floorLog = w.Events(floor);
  auto& crate = w.Box("Crate", vec3(0, 1.5f, 0));
  w.Body(crate);
  auto& log = w.Events(crate);
  int steps = 0;
  // The landing step depends on the fall, so the loop runs to the first event; the limit of 200
  // ends it if none comes.
  while (log.events.empty() && steps < 200) {
    w.Steps(1);
    ++steps;
  }
  ASSERT_EQ(log.events, std::vector<std::string>{"contact Floor"});
  EXPECT_EQ(floorLog.events, std::vector<std::string>{"contact Crate"});
  const Contact& first = log.contacts[0];
  EXPECT_EQ(first.collider, &floor);
  EXPECT_EQ(first.gameObject, &floor.gameObject());
  EXPECT_EQ(first.tag, "Ground");
  EXPECT_NEAR(first.normal.y, 1, 1e-3f);  // from the floor towards the crate
  EXPECT_NEAR(first.point.y, 0, 0.05f);
  // Velocity is the other side's less one's own: 0 - (-4.4) is positive for the crate, and the
  // floor sees the opposite sign.
  EXPECT_GT(first.relativeVelocity.y, 3);  // it was falling at about 4.4 m/s onto the floor
  EXPECT_NEAR(floorLog.contacts[0].normal.y, -1, 1e-3f);
  EXPECT_LT(floorLog.contacts[0].relativeVelocity.y, -3);

  log.Clear();
  w.Steps(20);
  EXPECT_EQ(log.Count("stay Floor"), 20);
  EXPECT_EQ(log.Count("contact Floor"), 0);
  EXPECT_EQ(log.events.size(), 20u);
}

TEST(Contacts, SleepingBodiesGetNoStayAndNoNewEnterWhenWoken) {
  PhysicsTestWorld w;
  w.Floor();
  auto& crate = w.Box("Crate", vec3(0, 0.5f, 0));
  auto& rb = w.Body(crate);
  auto& log = w.Events(crate);
  w.Steps(200);
  ASSERT_TRUE(rb.isSleeping());
  log.Clear();
  w.Steps(5);
  EXPECT_TRUE(log.events.empty());
  // The pair still counts as touching through the sleep, so waking brings a stay and not a second
  // contact.
  rb.WakeUp();
  w.Steps(1);
  EXPECT_EQ(log.events, std::vector<std::string>{"stay Floor"});
}

TEST(Contacts, NoneBetweenStaticAndKinematic) {
  PhysicsTestWorld w;
  auto& floor = w.Floor();
  auto& floorLog = w.Events(floor);
  auto& lift = w.Box("Lift", vec3(0, 0.4f, 0));  // sunk into the floor
  w.Body(lift, 1, true);
  w.Steps(5);
  EXPECT_TRUE(floorLog.events.empty());
}

TEST(Contacts, TriggersMakeNoContacts) {
  PhysicsTestWorld w;
  auto& floor = w.Floor();
  floor.isTrigger = true;
  auto& crate = w.Box("Crate", vec3(0, 0.6f, 0));
  w.Body(crate);
  auto& log = w.Events(crate);
  w.Steps(30);
  EXPECT_EQ(log.Count("contact Floor"), 0);
  // The crate's log gets the enter although it is the floor that is the trigger.
  EXPECT_EQ(log.Count("enter Floor"), 1);
  EXPECT_LT(crate.transform().position().y, 0);  // fell through
}

TEST(Contacts, ChildColliderOfABodyReportsItself) {
  PhysicsTestWorld w;
  auto& floor = w.Floor();
  auto& floorLog = w.Events(floor);
  GameObject& cart = w.Object("Cart", vec3(0, 2, 0));
  // The Mast's lower end is 1.5 above the Wheel's, so the Wheel lands, and the floor's log names
  // it and not the Cart that carries the body.
  w.Box("Wheel", vec3(0, 1.5f, 0), vec3(1), &cart.transform());
  w.Box("Mast", vec3(0, 3.5f, 0), vec3(0.2f, 2, 0.2f), &cart.transform());
  w.Body(cart.transform());
  w.Steps(100);
  EXPECT_EQ(floorLog.Count("contact Wheel"), 1);
  EXPECT_EQ(floorLog.Count("contact Mast"), 0);
}

}  // namespace
}  // namespace mp::test
