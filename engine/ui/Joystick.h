// Joystick: the on-screen stick. A press and drag inside its RectTransform give two axes in
// [-1, 1]: the drag from the rectangle's centre divided by (radius x handleRange), radius
// being half the rectangle's size in screen pixels, kept inside the unit circle; right and
// up are positive (screen y is down). Owned by its GameObject; releasing, hiding or
// disabling it returns both axes to exactly 0.
#pragma once

#include <span>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mp {

enum class AxisOptions { Both, Horizontal, Vertical };
std::span<const char* const> EnumNames(AxisOptions);

class Joystick : public Component {
 public:
  float handleRange = 1;  // how far the handle travels, in radii
  float deadZone = 0;     // input of this magnitude or less reads 0
  AxisOptions axisOptions = AxisOptions::Both;
  bool snapX = false;  // the horizontal axis reads -1, 0 or 1
  bool snapY = false;  // the vertical axis reads -1, 0 or 1

  void VisitFields(FieldVisitor& v) override;

  // Axes in [-1, 1], after snapping.
  float Horizontal() const { return snapX ? SnapFloat(input_.x, 0) : input_.x; }
  float Vertical() const { return snapY ? SnapFloat(input_.y, 1) : input_.y; }
  vec2 Direction() const { return {Horizontal(), Vertical()}; }
  // The raw input before snapping.
  vec2 input() const { return input_; }
  bool isPressed() const { return pressed_; }

  // Pointer events in screen pixels; the screen size defaults to the EventSystem's.
  void PointerDown(vec2 screen);
  void PointerDown(vec2 screen, vec2 screenSize);
  void PointerDrag(vec2 screen);
  void PointerDrag(vec2 screen, vec2 screenSize);
  void PointerUp();
  // For input scripts: sets the axes at once, each clamped to [-1, 1] and the pair kept
  // inside the unit circle; the axis options still hold (a horizontal stick has no vertical
  // axis).
  void SetAxes(float horizontal, float vertical);

  // Snapping of one axis (0 horizontal, 1 vertical): the value's sign when its size is
  // above the dead zone, else 0. A game's stick may refine it.
  virtual float SnapFloat(float value, int axis) const;

  int downCount = 0;
  int dragCount = 0;
  int upCount = 0;
  int setAxesCount = 0;

 protected:
  void OnDisable() override;

 private:
  vec2 AxisFiltered(vec2 v) const;
  void Track(vec2 screen, vec2 screenSize);
  vec2 screenSize() const;

  vec2 input_{0};
  bool pressed_ = false;
};

}  // namespace mp
