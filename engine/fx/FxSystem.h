// FxSystem: the World's effects engine, a System owned by the World (installed by Fx() on
// first use; the Engine should install it at start-up). In the tween phase (6) it moves
// every live Animator's motions and every ParticleSystem's timer on by the frame time; it
// also holds the device's vibration and cursor state (Device.h) and owns the haptic device
// the host gives it (Haptics.h).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/fx/Device.h"
#include "engine/fx/Haptics.h"

namespace mp {

class Animator;
class ParticleSystem;

class FxSystem final : public System {
 public:
  explicit FxSystem(World& world) : world_(world) {}
  ~FxSystem() override;

  // Live components to advance; each adds itself when created.
  void Track(Animator& animator);
  void Track(ParticleSystem& particles);

  // Vibrations play on `haptics` from now on (nullptr: none), with one log line naming it.
  void SetHaptics(std::unique_ptr<Haptics> haptics);
  void Vibrate(int milliseconds);  // < 0 for the default pattern
  const VibrationState& vibration() const { return vibration_; }
  void SetCursor(std::string texture, vec2 hotspot, CursorMode mode);
  const CursorInfo& cursor() const { return cursor_; }

  void OnTweenPhase(float dt) override;

 private:
  World& world_;
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<ParticleSystem>> particles_;
  VibrationState vibration_;
  std::unique_ptr<Haptics> haptics_;
  CursorInfo cursor_;
};

// The World's FxSystem, installed on first use.
FxSystem& Fx(World& world);
FxSystem& Fx();  // the current World's

}  // namespace mp
