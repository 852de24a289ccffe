/*
 * Moves a capsule character through small physics scenes and checks where each Move ends among
 * walls, ledges and loose bodies. Move shifts the character at once, as positions are read with no
 * step in between; stepping the world matters for trigger events, pushed bodies and the frame time
 * that velocity divides by.
 */
#include <gtest/gtest.h>

#include "PhysicsTestWorld.h"

namespace mp::test {
namespace {

// A forklift-sized capsule (radius 0.5, height 2) standing on the floor at the origin.
struct Yard {
  PhysicsTestWorld w;
  CharacterController* cc = nullptr;
  Yard() {
    w.Floor();
    // Half the height is 1, so the capsule starts 0.02 above the floor at y = 0.
    GameObject& forklift = w.Object("Forklift", vec3(0, 1.02f, 0));
    cc = &forklift.AddComponent<CharacterController>();
  }
  vec3 position() const { return cc->transform().position(); }
};

TEST(CharacterController, StopsAtAWall) {
  Yard y;
  y.w.Box("Wall", vec3(3, 1, 0), vec3(1, 2, 10));  // near face at x = 2.5
  // The face at 2.5 less the radius 0.5 stops the centre at 2.0, though the move asks for 5.
  y.cc->Move(vec3(5, 0, 0));
  EXPECT_NEAR(y.position().x, 2.0f, 0.02f);
  EXPECT_NEAR(y.position().y, 1.02f, 1e-4f);
  y.cc->Move(vec3(1, 0, 0));
  EXPECT_NEAR(y.position().x, 2.0f, 0.02f);
}

TEST(CharacterController, SlidesAlongAWall) {
  Yard y;
  y.w.Box("Wall", vec3(3, 1, 0), vec3(1, 2, 20));
  y.cc->Move(vec3(4, 0, 4));
  EXPECT_NEAR(y.position().x, 2.0f, 0.02f);
  EXPECT_NEAR(y.position().z, 4.0f, 0.05f);
}

TEST(CharacterController, SlidesAlongKinematicGeometryAndIgnoresItsOwnParts) {
  Yard y;
  auto& gate = y.w.Box("Gate", vec3(0, 1, 3), vec3(10, 2, 1));  // near face at z = 2.5
  PhysicsTestWorld::Body(gate, 1, true);
  // This child box fills z from 0.5 to 1.5, right in the path; if it counted as an obstacle, the
  // move would be blocked at once.
  y.w.Box("Forks", vec3(0, 0.5f, 1), vec3(0.8f, 0.2f, 1), &y.cc->transform());
  y.cc->Move(vec3(0, 0, 3));
  EXPECT_NEAR(y.position().z, 2.0f, 0.02f);
}

TEST(CharacterController, IsGroundedOnlyOnTheGround) {
  Yard y;
  y.cc->Move(vec3(0, -0.5f, 0));
  EXPECT_TRUE(y.cc->isGrounded());
  EXPECT_NEAR(y.position().y, 1.01f, 0.01f);
  y.cc->Move(vec3(1, 0, 0));
  EXPECT_TRUE(y.cc->isGrounded());  // flat move, ground right below
  y.cc->Move(vec3(0, 3, 0));
  EXPECT_FALSE(y.cc->isGrounded());
  EXPECT_NEAR(y.position().y, 4.01f, 0.02f);
}

TEST(CharacterController, ClimbsALowLedgeButNotAHighOne) {
  Yard low;
  // The kerb's top is at 0.2, so the centre rises from 1.01 to 1.21; the wall in the second yard
  // is 1 high and blocks.
  low.w.Box("Kerb", vec3(3, 0.1f, 0), vec3(1, 0.2f, 10));
  low.cc->Move(vec3(0, -0.1f, 0));
  low.cc->Move(vec3(3, 0, 0));
  EXPECT_GT(low.position().x, 2.5f);
  EXPECT_NEAR(low.position().y, 1.21f, 0.03f);

  Yard high;
  high.w.Box("Wall", vec3(3, 0.5f, 0), vec3(1, 1, 10));
  high.cc->Move(vec3(0, -0.1f, 0));
  high.cc->Move(vec3(3, 0, 0));
  EXPECT_NEAR(high.position().x, 2.0f, 0.02f);
}

TEST(CharacterController, VelocityIsTheMoveOverTheFrameTime) {
  Yard y;
  y.w.Box("Wall", vec3(3, 1, 0), vec3(1, 2, 10));
  y.w.Steps(1);  // frame time 0.02 s
  y.cc->Move(vec3(0.1f, 0, 0));
  EXPECT_NEAR(y.cc->velocity().x, 5.0f, 1e-3f);
  y.cc->Move(vec3(5, 0, 0));
  // The wall cuts the move to 1.9, so velocity is about 95; the 5 asked for would give 250.
  EXPECT_NEAR(y.cc->velocity().x, (2.0f - 0.1f) / 0.02f, 1.5f);
}

TEST(CharacterController, TriggersSeeIt) {
  Yard y;
  auto& zone = y.w.Box("Loading", vec3(4, 1, 0), vec3(2));
  zone.isTrigger = true;
  auto& log = PhysicsTestWorld::Events(zone);
  y.w.Steps(1);
  y.cc->Move(vec3(4, 0, 0));
  y.w.Steps(1);
  EXPECT_EQ(log.events, std::vector<std::string>{"enter Forklift"});
}

TEST(CharacterController, PushesDynamicJunkAside) {
  Yard y;
  auto& junk = y.w.Box("Junk", vec3(1.5f, 0.5f, 0));
  PhysicsTestWorld::Body(junk);
  y.w.Steps(1);
  // 50 x 0.05 = 2.5, the whole distance checked below; the step after each move lets the pushed
  // junk travel.
  for (int i = 0; i < 50; ++i) {
    y.cc->Move(vec3(0.05f, -0.01f, 0));
    y.w.Steps(1);
  }
  EXPECT_NEAR(y.position().x, 2.5f, 0.01f);  // the junk did not stop it
  EXPECT_GT(junk.transform().position().x, 2.5f);
}

}  // namespace
}  // namespace mp::test
