// SnappingJoystick: the game's on-screen stick. Its snapping differs from the engine's: on a
// stick limited to one axis a snapped axis reads the sign of the raw value; on a two-axis stick
// it reads 0 while the stick points within 22.5 degrees of the other axis. Raw 0 stays 0.
#pragma once

#include "engine/ui/Joystick.h"

namespace mp {

class SnappingJoystick : public Joystick {
 public:
  float SnapFloat(float value, int axis) const override {
    return Snap(value, axis, input(), axisOptions);
  }
  // The rule itself: `value` is the raw axis (0 horizontal, 1 vertical), `raw` both raw axes.
  static float Snap(float value, int axis, vec2 raw, AxisOptions options);
};

}  // namespace mp
