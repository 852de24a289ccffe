/*
 * Turns pointer positions, or axes handed over by a script, into one stored input vector that the
 * axis getters read. A press sets the pressed flag, and a drag without it is ignored; both then
 * work the input out from the current position alone, in Track. Release and disabling clear the
 * flag and the input together.
 */
#include "engine/ui/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace mp {

std::span<const char* const> EnumNames(AxisOptions) {
  static const char* const names[] = {"Both", "Horizontal", "Vertical"};
  static_assert(std::size(names) == size_t(AxisOptions::Vertical) + 1,
                "one name for each AxisOptions");
  return names;
}

void Joystick::VisitFields(FieldVisitor& v) {
  v("handleRange", handleRange);
  v("deadZone", deadZone);
  v("axisOptions", axisOptions);
  v("snapX", snapX);
  v("snapY", snapY);
}

vec2 Joystick::screenSize() const {
  return UiEvents(gameObject().world()).screenSize;
}

vec2 Joystick::AxisFiltered(vec2 v) const {
  if (axisOptions == AxisOptions::Horizontal) v.y = 0;
  if (axisOptions == AxisOptions::Vertical) v.x = 0;
  return v;
}

void Joystick::PointerDown(vec2 screen) {
  PointerDown(screen, screenSize());
}

void Joystick::PointerDown(vec2 screen, vec2 size) {
  ++downCount;
  pressed_ = true;
  Track(screen, size);
}

void Joystick::PointerDrag(vec2 screen) {
  PointerDrag(screen, screenSize());
}

void Joystick::PointerDrag(vec2 screen, vec2 size) {
  if (!pressed_) return;
  ++dragCount;
  Track(screen, size);
}

void Joystick::Track(vec2 screen, vec2 size) {
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  Rect r = rt->ScreenRect(size);
  vec2 reach = r.size * 0.5f * handleRange;
  // A zero reach would divide by zero below, so the stick reads centred instead.
  if (reach.x <= 0 || reach.y <= 0) {
    input_ = vec2(0);
    return;
  }
  vec2 offset = screen - r.center();
  // With a 200 pixel square and handleRange 1, reach is 100, so a pointer 50 right of and 50 above
  // the centre gives (0.5, 0.5). Filtering comes before the length is taken, so movement along a
  // dropped axis neither gets past the dead zone nor shortens the kept axis.
  vec2 v = AxisFiltered(vec2(offset.x / reach.x, -offset.y / reach.y));
  float magnitude = glm::length(v);
  if (magnitude <= deadZone)
    v = vec2(0);
  else if (magnitude > 1)
    v /= magnitude;
  input_ = v;
}

void Joystick::PointerUp() {
  ++upCount;
  pressed_ = false;
  input_ = vec2(0);
}

void Joystick::SetAxes(float h, float v) {
  ++setAxesCount;
  auto clamp = [](float x) { return std::isnan(x) ? 0.0f : std::clamp(x, -1.0f, 1.0f); };
  vec2 axes(clamp(h), clamp(v));
  // inside the unit circle, as a drag keeps it: (1, 1) is the stick pushed fully to a corner
  float length = glm::length(axes);
  // (1, 1) has length 1.414 and becomes about (0.707, 0.707).
  if (length > 1) axes /= length;
  input_ = AxisFiltered(axes);
}

float Joystick::SnapFloat(float value, int) const {
  // Without the test for 0, a negative dead zone would let 0 through and read it as -1.
  if (std::abs(value) <= deadZone || value == 0) return 0;
  return value > 0 ? 1.0f : -1.0f;
}

void Joystick::OnDisable() {
  pressed_ = false;
  input_ = vec2(0);
}

}  // namespace mp
