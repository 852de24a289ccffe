// Shared set-up of the renderer tests: one headless GL ES 3 window (SDL's offscreen
// driver) for the whole suite, skipped with a reason when no context can be made, and
// small builders for the objects of a known scene.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/fx/fx.h"
#include "engine/render/Camera.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Light.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/ui.h"
#include "support/TestWorld.h"

namespace mp::test {

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    render::WindowSettings s;
    s.width = 64;
    s.height = 64;
    s.headless = true;
    s.resizable = false;
    window_ = render::GlWindow::Open(s, skipReason_).release();
  }
  static void TearDownTestSuite() {
    delete window_;
    window_ = nullptr;
  }
  void SetUp() override {
    if (!window_) GTEST_SKIP() << "no GL ES 3 context: " << skipReason_;
  }

  // The camera at the origin looking along +Z, the given clear colour.
  GameObject& AddCamera(vec4 clear = {0, 0, 1, 1}) {
    GameObject& g = world().CreateObject("Main Camera");
    g.tag = "MainCamera";
    g.AddComponent<Camera>().backgroundColor = clear;
    return g;
  }
  // A light shining straight along +Z from behind the camera, no shadows: surfaces facing
  // the camera get colour x (ambient + 1).
  Light& AddFrontLight(vec3 ambient = vec3(0)) {
    GameObject& g = world().CreateObject("Sun");
    Light& l = g.AddComponent<Light>();
    l.color = vec4(1);
    l.ambientColor = vec4(ambient, 1);
    l.shadows = false;
    return l;
  }
  MeshRenderer& AddMesh(MeshKind kind, vec3 position, vec3 scale, vec4 color,
                        Transform* parent = nullptr) {
    GameObject& g = world().CreateObject("Mesh", parent);
    g.transform().SetPosition(position);
    g.transform().SetLocalScale(scale);
    MeshRenderer& mr = g.AddComponent<MeshRenderer>();
    mr.mesh = kind;
    mr.material.color = color;
    return mr;
  }
  Canvas& AddCanvas(bool worldSpace = false) {
    GameObject& g = world().CreateObject("Canvas");
    Canvas& c = g.AddComponent<Canvas>();
    c.worldSpace = worldSpace;
    return c;
  }
  // A rectangle of `size` reference pixels with its top left at `topLeft` of the canvas.
  RectTransform& AddRect(Transform& parent, std::string name, vec2 topLeft, vec2 size) {
    GameObject& g = world().CreateObject(std::move(name), &parent);
    RectTransform& rt = g.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = vec2(0);
    rt.anchoredPosition = topLeft;
    rt.sizeDelta = size;
    return rt;
  }
  Image& AddImage(Transform& parent, vec2 topLeft, vec2 size, vec4 color,
                  std::string name = "Image") {
    RectTransform& rt = AddRect(parent, std::move(name), topLeft, size);
    Image& img = rt.gameObject().AddComponent<Image>();
    img.color = color;
    return img;
  }

  PixelImage Render(int w = 540, int h = 960, const std::string& assets = MAGPILE_ASSETS_DIR) {
    PixelImage img;
    std::string error;
    EXPECT_TRUE(RenderImage(world(), w, h, assets, img, error)) << error;
    return img;
  }

  World& world() { return tw_.world(); }
  TestWorld tw_;

 private:
  static inline render::GlWindow* window_ = nullptr;
  static inline std::string skipReason_;
};

// Colour checks with a tolerance for filtering and rounding, 0..255 per channel.
inline ::testing::AssertionResult Near(glm::u8vec4 got, glm::u8vec4 want, int tolerance = 6) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(got[i]) - int(want[i])) > tolerance)
      return ::testing::AssertionFailure()
             << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
             << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace mp::test
