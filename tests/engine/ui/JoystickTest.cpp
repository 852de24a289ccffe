/*
 * Drives an on-screen joystick with pointer input or scripted axes and checks the direction it
 * reports. Most pointer tests go through the scene's event system; others call the stick directly
 * when they need a different screen size or a drag without a press. A press starts the input,
 * drags move it, and a release, hiding or disabling brings it back to zero. Screen y runs down
 * while the vertical axis runs up, so expected signs flip.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiScene.h"

namespace {

using mp::AxisOptions;
using mp::Joystick;
using mp::vec2;
using mp::test::UiScene;

// A 200 x 200 stick centred on a 540 x 960 canvas: centre (270, 480), radius 100 pixels.
struct Stick {
  UiScene ui;
  Joystick* stick = nullptr;
  const vec2 centre{270, 480};
  // All anchors and the pivot are 0.5 with no offset, so the rect is centred at (270, 480), and
  // half of its 200 pixel side is the radius.
  Stick() {
    auto& canvas = ui.AddCanvas("Canvas");
    stick = &ui.AddRect("Joystick", canvas,
                        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}})
                 .AddComponent<Joystick>();
  }
};

// The table fixes the order of the steps. The axis option filters first, then the handle range,
// the dead zone and the circle apply, and snapping comes last. For example, {300, 500} with
// Vertical gives exactly -1; clamping to the circle before filtering would leave about -0.86.
TEST(UiJoystick, DragsGiveAxesByDirectionOptionDeadZoneAndSnapping) {
  struct Case {
    const char* what;
    vec2 drag;  // screen pixels from the centre (y down)
    AxisOptions options = AxisOptions::Both;
    // The dead zone is a fraction of the radius and includes its edge: 20 of 100 pixels at 0.2
    // reads 0. Past it the value is not rescaled, so 30 pixels read 0.3.
    float deadZone = 0, handleRange = 1;
    bool snapX = false, snapY = false;
    float h, v;
  };
  const float d = std::sqrt(0.5f);
  const Case cases[] = {
      {"right", {50, 0}, AxisOptions::Both, 0, 1, false, false, 0.5f, 0},
      {"left", {-50, 0}, AxisOptions::Both, 0, 1, false, false, -0.5f, 0},
      {"up is positive", {0, -50}, AxisOptions::Both, 0, 1, false, false, 0, 0.5f},
      {"down", {0, 80}, AxisOptions::Both, 0, 1, false, false, 0, -0.8f},
      {"beyond the rim clamps", {300, 0}, AxisOptions::Both, 0, 1, false, false, 1, 0},
      {"diagonal stays in the circle", {100, -100}, AxisOptions::Both, 0, 1, false, false, d, d},
      {"handle range 2 halves", {100, 0}, AxisOptions::Both, 0, 2, false, false, 0.5f, 0},
      {"horizontal only", {50, -50}, AxisOptions::Horizontal, 0, 1, false, false, 0.5f, 0},
      {"horizontal only, pure up", {0, -90}, AxisOptions::Horizontal, 0, 1, false, false, 0, 0},
      {"vertical only", {50, -50}, AxisOptions::Vertical, 0, 1, false, false, 0, 0.5f},
      {"vertical only clamps alone", {300, 500}, AxisOptions::Vertical, 0, 1, false, false, 0, -1},
      {"inside the dead zone", {15, 0}, AxisOptions::Both, 0.2f, 1, false, false, 0, 0},
      {"on the dead zone's edge", {20, 0}, AxisOptions::Both, 0.2f, 1, false, false, 0, 0},
      {"past the dead zone", {30, 0}, AxisOptions::Both, 0.2f, 1, false, false, 0.3f, 0},
      {"dead zone after the axis option",
       {5, -80},
       AxisOptions::Horizontal,
       0.1f,
       1,
       false,
       false,
       0,
       0},
      {"snap x right", {30, 10}, AxisOptions::Both, 0, 1, true, false, 1, -0.1f},
      {"snap x left", {-30, 0}, AxisOptions::Both, 0, 1, true, false, -1, 0},
      {"snap y down", {10, 30}, AxisOptions::Both, 0, 1, false, true, 0.1f, -1},
      {"snap both", {-40, -60}, AxisOptions::Both, 0, 1, true, true, -1, 1},
      // The magnitude passes the dead zone but the x part alone does not.
      {"snap x below the dead zone", {10, -50}, AxisOptions::Both, 0.2f, 1, true, false, 0, 0.5f},
  };
  for (const Case& c : cases) {
    // A fresh stick per case keeps options and pressed state from leaking into the next one.
    Stick s;
    Joystick& j = *s.stick;
    j.axisOptions = c.options;
    j.deadZone = c.deadZone;
    j.handleRange = c.handleRange;
    j.snapX = c.snapX;
    j.snapY = c.snapY;
    // Pressing at the centre gives zero axes, so the values checked below come from the drag
    // alone.
    s.ui.events.PointerDown(s.centre);
    s.ui.events.PointerDrag(s.centre + c.drag);
    EXPECT_NEAR(j.Horizontal(), c.h, 1e-5f) << c.what;
    EXPECT_NEAR(j.Vertical(), c.v, 1e-5f) << c.what;
    s.ui.events.PointerUp(s.centre + c.drag);
    // Exact equality is intended here: a release must store zero, not a value close to it.
    EXPECT_EQ(j.Horizontal(), 0.0f) << c.what << ": release";
    EXPECT_EQ(j.Vertical(), 0.0f) << c.what << ": release";
  }
}

TEST(UiJoystick, TheDragIsMeasuredInScreenPixelsOfTheScaledRect) {
  Stick s;
  const vec2 screen{1080, 1920};  // scale 2: radius 200 pixels, centre (540, 960)
  // The screen size is passed directly, without the event system. The press already sets the axes:
  // 100 of 200 pixels is 0.5.
  s.stick->PointerDown({540 + 100, 960}, screen);
  EXPECT_NEAR(s.stick->Horizontal(), 0.5f, 1e-5f);
  // 300 pixels up is 1.5 radii, which clamps to 1. The sideways offset of the press is gone, since
  // each position is measured from the centre.
  s.stick->PointerDrag({540, 960 - 300}, screen);
  EXPECT_NEAR(s.stick->Vertical(), 1, 1e-5f);
  EXPECT_EQ(s.stick->downCount, 1);
  EXPECT_EQ(s.stick->dragCount, 1);
}

TEST(UiJoystick, ReleasingHidingOrDisablingReturnsExactlyZero) {
  enum class How { Release, Hide, Disable };
  for (How how : {How::Release, How::Hide, How::Disable}) {
    Stick s;
    Joystick& j = *s.stick;
    // An off-centre press gives non-zero axes without a drag, so the zero below has to come from
    // the action under test.
    s.ui.events.PointerDown(s.centre + vec2(33.3f, -71.7f));
    ASSERT_NE(j.Horizontal(), 0.0f);
    if (how == How::Release) s.ui.events.PointerUp(s.centre);
    if (how == How::Hide) j.gameObject().SetActive(false);
    if (how == How::Disable) j.SetEnabled(false);
    EXPECT_EQ(j.input(), vec2(0)) << int(how);
    EXPECT_FALSE(j.isPressed()) << int(how);
  }
}

TEST(UiJoystick, DragsWithoutAPressAreIgnored) {
  Stick s;
  s.stick->PointerDrag(s.centre + vec2(50, 0));
  EXPECT_EQ(s.stick->Horizontal(), 0.0f);
}

// Scripted input passes through the same limits as a drag. {2, -3} ends at the 45 degree corner,
// which shows that each axis is cut to 1 before the circle applies; scaling the raw vector would
// give about (0.55, -0.83). NAN counts as 0 and leaves the other axis intact.
TEST(UiJoystick, ScriptedAxesAreClampedAndKeepTheAxisOption) {
  struct Case {
    AxisOptions options;
    float h, v;
    vec2 expected;
  };
  const float corner = std::sqrt(0.5f);  // a corner push stays inside the unit circle
  for (const Case& c :
       {Case{AxisOptions::Both, 0.5f, -0.25f, {0.5f, -0.25f}},
        Case{AxisOptions::Both, 2, -3, {corner, -corner}},
        Case{AxisOptions::Both, 1, 1, {corner, corner}}, Case{AxisOptions::Both, 0, -7, {0, -1}},
        Case{AxisOptions::Horizontal, 0.5f, 0.5f, {0.5f, 0}},
        Case{AxisOptions::Vertical, 0.5f, 0.5f, {0, 0.5f}},
        Case{AxisOptions::Both, NAN, 0.5f, {0, 0.5f}}}) {
    Stick s;
    s.stick->axisOptions = c.options;
    s.stick->SetAxes(c.h, c.v);
    EXPECT_NEAR(s.stick->Direction().x, c.expected.x, 1e-6f) << c.h << ", " << c.v;
    EXPECT_NEAR(s.stick->Direction().y, c.expected.y, 1e-6f) << c.h << ", " << c.v;
  }
}

// A game's stick refines snapping through the virtual hook.
class HalfSnap : public Joystick {
 public:
  // Axis 0 is horizontal. The vertical value passes through unchanged.
  float SnapFloat(float value, int axis) const override { return axis == 0 ? value * 0.5f : value; }
};

TEST(UiJoystick, SnappingCanBeRefinedByAGameStick) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("Canvas");
  auto& j = ui.AddRect("Stick", canvas, {}).AddComponent<HalfSnap>();
  j.snapX = true;
  // The pair has length about 0.85, so the circle does not alter it. The built-in snap would give
  // 1 for x, while the override gives 0.6 * 0.5 = 0.3.
  j.SetAxes(0.6f, 0.6f);
  EXPECT_FLOAT_EQ(j.Horizontal(), 0.3f);
  EXPECT_FLOAT_EQ(j.Vertical(), 0.6f);
}

}  // namespace
