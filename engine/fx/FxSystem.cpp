/*
 * Runs the World's effects and keeps its vibration and cursor state. Components register through
 * Track; OnTweenPhase then advances them by the frame time, animators before particle systems, and
 * drops the handles whose component is gone. The free functions at the end reach the same state
 * through Fx(), which finds the current World's system or adds one.
 */
#include "engine/fx/FxSystem.h"

#include "engine/fx/Animator.h"
#include "engine/fx/ParticleSystem.h"

namespace mp {

void FxSystem::Track(Animator& animator) {
  animators_.emplace_back(&animator);
}
void FxSystem::Track(ParticleSystem& particles) {
  particles_.emplace_back(&particles);
}

FxSystem::~FxSystem() = default;

void FxSystem::SetHaptics(std::unique_ptr<Haptics> haptics) {
  haptics_ = std::move(haptics);
  std::string device = haptics_ ? haptics_->name() : "";
  world_.log.Write(device.empty() ? "vibration: no rumble device; shown on screen"
                                  : "vibration: rumbles " + device);
}

void FxSystem::Vibrate(int milliseconds) {
  ++vibration_.count;
  if (milliseconds < 0) {
    ++vibration_.defaultCount;
    vibration_.lastMilliseconds = -1;
    world_.log.Write("vibrate");
  } else {
    vibration_.lastMilliseconds = milliseconds;
    world_.log.Write("vibrate " + std::to_string(milliseconds) + " ms");
  }
  int length = milliseconds < 0 ? kDefaultVibrationMilliseconds : milliseconds;
  // Counts only when the device took the rumble; the count and log line above stand either way.
  if (haptics_ && haptics_->Rumble(length)) ++vibration_.rumbled;
}

void FxSystem::SetCursor(std::string texture, vec2 hotspot, CursorMode mode) {
  cursor_.texture = std::move(texture);
  cursor_.hotspot = hotspot;
  cursor_.mode = mode;
  ++cursor_.setCount;
}

void FxSystem::OnTweenPhase(float dt) {
  // One pass a list, each handle looked up once: one gone leaves, the rest advance. Index
  // loops: a motion never adds animators, but keep the walk safe anyway.
  size_t kept = 0;
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i].get();
    if (!a) continue;
    // Live handles slide down over the gone ones: of A, gone, C, C moves to slot 1 and the list
    // shrinks to 2. A disabled animator keeps its place but doesn't advance.
    animators_[kept++] = animators_[i];
    if (a->isActiveAndEnabled()) a->Advance(dt);
  }
  animators_.resize(kept);
  kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    ParticleSystem* p = particles_[i].get();
    if (!p) continue;
    particles_[kept++] = particles_[i];
    p->Advance(dt);
  }
  particles_.resize(kept);
}

FxSystem& Fx(World& world) {
  if (auto* s = world.GetSystem<FxSystem>()) return *s;
  return world.AddSystem(std::make_unique<FxSystem>(world));
}

FxSystem& Fx() {
  return Fx(World::Current());
}

std::span<const char* const> EnumNames(CursorMode) {
  static const char* const names[] = {"Auto", "ForceSoftware"};
  static_assert(std::size(names) == size_t(CursorMode::ForceSoftware) + 1,
                "one name for each CursorMode");
  return names;
}

void Vibrate() {
  Fx().Vibrate(-1);
}
void Vibrate(int milliseconds) {
  // Below zero means the default pattern inside FxSystem, so a negative time is raised to 0 here:
  // Vibrate(-5) logs "vibrate 0 ms".
  Fx().Vibrate(milliseconds < 0 ? 0 : milliseconds);
}
const VibrationState& Vibration() {
  return Fx().vibration();
}

void SetCursor(std::string texture, vec2 hotspot, CursorMode mode) {
  Fx().SetCursor(std::move(texture), hotspot, mode);
}
const CursorInfo& CursorState() {
  return Fx().cursor();
}

}  // namespace mp
