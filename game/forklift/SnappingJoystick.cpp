#include "game/forklift/SnappingJoystick.h"

#include <cmath>

namespace mp {

float SnappingJoystick::Snap(float value, int axis, vec2 raw, AxisOptions options) {
  if (value == 0) return 0;
  float sign = value > 0 ? 1.0f : -1.0f;
  if (options != AxisOptions::Both) return sign;
  // Angle between the stick and straight up, 0..180 degrees.
  float angle = glm::degrees(std::atan2(std::fabs(raw.x), raw.y));
  if (axis == 0) return (angle < 22.5f || angle > 157.5f) ? 0.0f : sign;
  return (angle > 67.5f && angle < 112.5f) ? 0.0f : sign;
}

}  // namespace mp
