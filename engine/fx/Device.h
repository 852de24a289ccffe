// Device: the platform's haptics and cursor. Vibration is a platform call: it is always
// recorded and logged as "vibrate" (the platform's default pattern) or "vibrate 200 ms",
// and rumbles the host's haptic device when there is one (Haptics.h); on the desktop the
// renderer also shows a short pulse. The state lives in the current World's FxSystem, so
// each World starts with none.
#pragma once

#include <span>
#include <string>

#include "engine/core/Math.h"

namespace mp {

struct VibrationState {
  int count = 0;              // every vibration asked for
  int defaultCount = 0;       // of them, with the default pattern
  int lastMilliseconds = -1;  // duration of the latest timed one; -1 when the latest was default
  int rumbled = 0;            // of them, played on a haptic device
};

enum class CursorMode { Auto, ForceSoftware };
std::span<const char* const> EnumNames(CursorMode);

struct CursorInfo {
  std::string texture;  // under assets/textures; empty for the system cursor
  vec2 hotspot{0};      // pixels from the texture's top left
  CursorMode mode = CursorMode::Auto;
  int setCount = 0;
};

// Vibrates with the platform's default pattern.
void Vibrate();
// Vibrates for `milliseconds` (negative counts as 0).
void Vibrate(int milliseconds);
const VibrationState& Vibration();

void SetCursor(std::string texture, vec2 hotspot, CursorMode mode = CursorMode::Auto);
const CursorInfo& CursorState();

}  // namespace mp
