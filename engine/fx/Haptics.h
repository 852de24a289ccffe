// Haptics: the player's rumble motor, where the platform has one (a haptic device or a game
// controller that rumbles). The FxSystem owns the one the host gives it and plays every
// vibration on it; without one, vibration is the on-screen pulse and the log line alone.
#pragma once

#include <memory>
#include <string>

namespace mp {

class Haptics {
 public:
  virtual ~Haptics() = default;
  // The device rumbling now ("Xbox Controller"); empty while there is none.
  virtual std::string name() const = 0;
  // Rumbles for `milliseconds`; false when no device took it.
  virtual bool Rumble(int milliseconds) = 0;
};

// How long the platform's default pattern runs on a rumble motor, in milliseconds.
constexpr int kDefaultVibrationMilliseconds = 400;

// SDL's haptic devices and rumbling game controllers: the first one found, looked for again
// on a rumble while none is open (plugged in later, or unplugged). Needs no window.
std::unique_ptr<Haptics> OpenSdlHaptics();

}  // namespace mp
