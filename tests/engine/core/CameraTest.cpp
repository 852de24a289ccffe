// The camera's math, without drawing: which camera is the main one, world points to screen
// pixels (x right, y down from the top left) and back as rays.
#include "engine/core/Camera.h"

#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace mp::test {
namespace {

// A portrait screen whose centre is (270, 480), the pixel that a point straight ahead of the
// camera must land on.
constexpr vec2 kScreen{540, 960};

TEST(CameraMath, TheMainCameraIsTheActiveEnabledOneTaggedMainCamera) {
  TestWorld tw;
  World& w = tw.world();
  EXPECT_EQ(Camera::Main(w), nullptr);
  GameObject& untagged = w.CreateObject("Side");
  untagged.AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(w), nullptr) << "only the tag makes it main";
  GameObject& a = w.CreateObject("A");
  a.tag = "MainCamera";
  Camera& ca = a.AddComponent<Camera>();
  GameObject& b = w.CreateObject("B");
  b.tag = "MainCamera";
  Camera& cb = b.AddComponent<Camera>();
  // Both cameras qualify here and the one created first wins. Disabling its component hands the
  // role to the second, and deactivating that one's object leaves none.
  EXPECT_EQ(Camera::Main(w), &ca);
  ca.SetEnabled(false);
  EXPECT_EQ(Camera::Main(w), &cb);
  b.SetActive(false);
  EXPECT_EQ(Camera::Main(w), nullptr);
}

TEST(CameraMath, PointsProjectAndRaysComeBack) {
  TestWorld tw;
  GameObject& g = tw.world().CreateObject("Cam");
  // The camera is moved and turned, so the points below are built from its own forward, right and
  // up, not from the world axes.
  g.transform().SetPosition({1, 2, -3});
  g.transform().SetEulerAngles({30, 20, 0});
  Camera& cam = g.AddComponent<Camera>();
  vec3 ahead = g.transform().position() + g.transform().forward() * 10.0f;
  vec3 centre = cam.WorldToScreenPoint(ahead, kScreen);
  EXPECT_NEAR(centre.x, 270, 1e-3);
  EXPECT_NEAR(centre.y, 480, 1e-3);
  // The z of a screen point is the distance along the view direction, here the 10 units used to
  // build the point.
  EXPECT_NEAR(centre.z, 10, 1e-4);
  vec3 right = cam.WorldToScreenPoint(ahead + g.transform().right(), kScreen);
  vec3 up = cam.WorldToScreenPoint(ahead + g.transform().up(), kScreen);
  EXPECT_GT(right.x, 270);
  EXPECT_LT(up.y, 480) << "up on the screen is a smaller y";
  // Half the vertical field of view reaches the top edge.
  vec3 top = ahead + g.transform().up() * (10 * std::tan(glm::radians(30.0f)));
  EXPECT_NEAR(cam.WorldToScreenPoint(top, kScreen).y, 0, 1e-2);

  // A point 7 units along a pixel's ray must project back to that pixel, also away from the
  // centre.
  for (vec2 px : {vec2(270, 480), vec2(10, 20), vec2(530, 900)}) {
    Ray r = cam.ScreenPointToRay(px, kScreen);
    vec3 back = cam.WorldToScreenPoint(r.origin + r.direction * 7.0f, kScreen);
    EXPECT_NEAR(back.x, px.x, 1e-2);
    EXPECT_NEAR(back.y, px.y, 1e-2);
    EXPECT_NEAR(glm::length(r.direction), 1, 1e-5);
  }
  EXPECT_NEAR(
      glm::dot(cam.ScreenPointToRay({270, 480}, kScreen).direction, g.transform().forward()), 1,
      1e-5);
}

}  // namespace
}  // namespace mp::test
