/*
 * Checks how RectTransform turns anchors, pivot, position and size into screen rectangles, and how
 * Canvas chooses its scale. Each test builds a small hierarchy in a UiScene and asks for
 * ScreenRect at a given screen size, so one layout can be tried at several resolutions. Rectangles
 * start at the top-left with y down. A child is laid out within its parent's rectangle, so scale
 * and offsets accumulate along the hierarchy.
 */
#include <gtest/gtest.h>

#include "UiScene.h"

namespace {

using mp::Rect;
using mp::vec2;
using mp::test::RectSetup;
using mp::test::UiScene;

void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
  // The products with 4/3 are not exact in float, so a thousandth of a pixel is allowed.
  const float tol = 1e-3f;
  EXPECT_NEAR(r.min.x, x, tol) << what;
  EXPECT_NEAR(r.min.y, y, tol) << what;
  EXPECT_NEAR(r.width(), w, tol) << what;
  EXPECT_NEAR(r.height(), h, tol) << what;
}

// Three children of a canvas: a 100 x 50 box 20, 30 from the top-left corner; a 200 x 80
// box 10, 10 from the bottom-right corner; a band across the whole width less 20 on each
// side, 100 high, centred. Each case gives their screen rectangles.
TEST(UiRectLayout, AnchorsAndScaleFromTheReferenceSize) {
  struct Case {
    vec2 screen;
    float topLeft[4], bottomRight[4], band[4];
  };
  // The first three sizes share the 9:16 shape of the 540 x 960 reference, so width and height
  // give the same scale.
  const float k3 = 4.0f / 3.0f;  // 720 / 540
  const Case cases[] = {
      {{540, 960}, {20, 30, 100, 50}, {330, 870, 200, 80}, {20, 430, 500, 100}},
      {{1080, 1920}, {40, 60, 200, 100}, {660, 1740, 400, 160}, {40, 860, 1000, 200}},
      {{720, 1280},
       {20 * k3, 30 * k3, 100 * k3, 50 * k3},
       {720 - 210 * k3, 1280 - 90 * k3, 200 * k3, 80 * k3},
       {20 * k3, 640 - 50 * k3, 720 - 40 * k3, 100 * k3}},
      // Landscape: the height sets the scale (1080 / 960); the canvas is wider than 540.
      {{1920, 1080},
       {22.5f, 33.75f, 112.5f, 56.25f},
       {1683.75f, 978.75f, 225, 90},
       {22.5f, 483.75f, 1875, 112.5f}},
  };
  UiScene ui;
  auto& canvas = ui.AddCanvas("Canvas");
  auto& topLeft = ui.AddRect("TopLeft", canvas, {{0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}});
  // With anchor and pivot at the far corner, the negative offset moves the box inward. At scale 1
  // its left edge is 540 - 10 - 200 = 330.
  auto& bottomRight =
      ui.AddRect("BottomRight", canvas, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 80}});
  // Where the anchors are apart, the size is added to the distance between them: 540 - 40 = 500
  // wide. Vertically they coincide, so 100 is the plain height.
  auto& band = ui.AddRect("Band", canvas, {{0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-40, 100}});
  for (const Case& c : cases) {
    std::string at = std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y));
    // The layout is queried for each screen size without rebuilding the objects.
    auto rect = [&](mp::GameObject& g) {
      return g.GetComponent<mp::RectTransform>()->ScreenRect(c.screen);
    };
    auto [x, y, w, h] = c.topLeft;
    ExpectRect(rect(topLeft), x, y, w, h, "top-left at " + at);
    auto [x2, y2, w2, h2] = c.bottomRight;
    ExpectRect(rect(bottomRight), x2, y2, w2, h2, "bottom-right at " + at);
    auto [x3, y3, w3, h3] = c.band;
    ExpectRect(rect(band), x3, y3, w3, h3, "band at " + at);
  }
}

TEST(UiRectLayout, ChildrenLayOutInsideTheirParentsRect) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("Canvas");
  // A 200 x 100 panel centred on the canvas, moved 50 down.
  auto& panel =
      ui.AddRect("Panel", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 50}, {200, 100}});
  // Fills the panel less a 10 pixel margin.
  auto& inset = ui.AddRect("Inset", panel, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}});
  // A plain object (no RectTransform) in between passes its parent's rectangle through.
  auto& group = ui.tw.world().CreateObject("Group", &inset.transform());
  // Pivot (1, 0) hangs the box from the top-right corner of the inset, which reaches it through
  // the plain group.
  auto& corner = ui.AddRect("Corner", group, {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {30, 30}});
  const vec2 screen{1080, 1920};
  // In reference units the panel spans 170 to 370 and 480 to 580; scale 2 doubles this to 340,
  // 960, 400, 200.
  ExpectRect(panel.GetComponent<mp::RectTransform>()->ScreenRect(screen), 340, 960, 400, 200,
             "panel");
  ExpectRect(inset.GetComponent<mp::RectTransform>()->ScreenRect(screen), 360, 980, 360, 160,
             "inset");
  // The inset's right edge is at 360 units, so the corner starts at 360 - 30 = 330, or 660 pixels.
  ExpectRect(corner.GetComponent<mp::RectTransform>()->ScreenRect(screen), 660, 980, 60, 60,
             "corner");
}

TEST(UiRectLayout, LocalScaleGrowsAnObjectAndItsChildrenAroundThePivot) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("Canvas");
  auto& button = ui.AddRect("Button", canvas, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {40, 20}});
  auto& icon = ui.AddRect("Icon", button, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10}});
  button.transform().SetLocalScale({2, 2, 1});
  const vec2 screen{540, 960};
  // Centre stays at (100, 100); 40 x 20 becomes 80 x 40.
  ExpectRect(button.GetComponent<mp::RectTransform>()->ScreenRect(screen), 60, 80, 80, 40,
             "button");
  // The icon sits at the button's grown top-left corner and doubles from 10 to 20, although its
  // own scale was never set.
  ExpectRect(icon.GetComponent<mp::RectTransform>()->ScreenRect(screen), 60, 80, 20, 20, "icon");
}

// The box spans 10 to 110 across and 10 to 60 down. Both (10, 10) and (110, 60) count as hits,
// while 0.1 pixel outside is a miss.
TEST(UiRectLayout, ContainsCountsEdgesAsInside) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("Canvas");
  auto& box = ui.AddRect("Box", canvas, {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 50}});
  auto& rt = *box.GetComponent<mp::RectTransform>();
  const vec2 screen{540, 960};
  struct Case {
    vec2 point;
    bool inside;
  };
  for (const Case& c : {Case{{10, 10}, true}, Case{{110, 60}, true}, Case{{60, 35}, true},
                        Case{{9.9f, 30}, false}, Case{{60, 60.1f}, false}, Case{{111, 30}, false}})
    EXPECT_EQ(rt.Contains(c.point, screen), c.inside) << c.point.x << ", " << c.point.y;
}

TEST(UiRectLayout, WorldSpaceCanvasKeepsReferenceUnits) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("Over shredder");
  auto& c = *canvas.GetComponent<mp::Canvas>();
  // In world space the canvas takes its size from the reference fields, so the label stretched
  // over it stays 4 x 2 whatever the screen size.
  c.worldSpace = true;
  c.referenceWidth = 4;
  c.referenceHeight = 2;
  auto& label = ui.AddRect("Label", canvas, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  EXPECT_FLOAT_EQ(c.ScaleFactor({1080, 1920}), 1);
  ExpectRect(label.GetComponent<mp::RectTransform>()->ScreenRect({1080, 1920}), 0, 0, 4, 2,
             "label");
}

}  // namespace
