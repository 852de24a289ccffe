/*
 * Keeps named parameters in a map and turns them into motion once a frame. The setters go through
 * Set, which overwrites the parameter and records the call in a ring that calls() later writes out
 * as text; the getters read through Get. Advance walks the motions, where Spin takes a float as
 * its rate and Pulse starts on a trigger. OnCreate hands the animator to the World's FxSystem,
 * which drives Advance from then on.
 */
#include "engine/fx/Animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/fx/FxSystem.h"

namespace mp {

std::span<const char* const> EnumNames(MotionKind) {
  static const char* const names[] = {"spin", "pulse"};
  static_assert(std::size(names) == size_t(MotionKind::Pulse) + 1, "one name for each MotionKind");
  return names;
}

void AnimatorMotion::VisitFields(FieldVisitor& v) {
  v("parameter", parameter);
  v("kind", kind);
  v("target", target);
  v("axis", axis);
  v("degreesPerSecond", degreesPerSecond);
  v("pulseScale", pulseScale);
  v("pulseDuration", pulseDuration);
}

void Animator::VisitFields(FieldVisitor& v) {
  v("controller", controller);
  v("speed", speed);
  v("motions", motions);
}

void Animator::OnCreate() {
  Fx(gameObject().world()).Track(*this);
}

std::vector<std::string> Animator::calls() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (size_t i = 0; i < calls_.size(); ++i) {
    // Until the ring is full nextCall_ stays 0 and i is the slot itself. Once full, the walk
    // starts at the oldest: with nextCall_ 3, i = 1021 wraps to slot 0.
    const Call& c = calls_[(nextCall_ + i) % calls_.size()];
    std::string& text = out.emplace_back(c.call);
    text.append(" ").append(*c.name);
    if (c.isFloat)
      text.append(" ").append(fmt::format("{}", c.floatValue));
    else if (c.valueLength)
      text.append(" ").append(c.value, c.valueLength);
  }
  return out;
}

Animator::Call& Animator::Set(const char* call, std::string_view name, Kind kind, double number,
                              std::string_view value) {
  ++callCount;
  auto it = params_.find(name);
  if (it == params_.end()) it = params_.emplace(std::string(name), Param{kind}).first;
  // The latest call decides the kind too, so SetFloat on a name first set as a bool makes GetBool
  // read false.
  it->second = Param{kind, number};
  Call* slot = nullptr;
  if (calls_.size() < kKeptCalls) {
    if (calls_.empty()) calls_.reserve(kKeptCalls);  // the ring's room, taken once
    slot = &calls_.emplace_back();
  } else {
    slot = &calls_[nextCall_];
    nextCall_ = (nextCall_ + 1) % kKeptCalls;
  }
  slot->call = call;
  slot->name = &it->first;
  slot->valueLength = uint8_t(std::min(value.size(), sizeof slot->value));
  std::copy_n(value.data(), slot->valueLength, slot->value);
  slot->isFloat = false;
  return *slot;
}

double Animator::Get(std::string_view name, Kind kind) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second.kind == kind ? it->second.number : 0.0;
}

void Animator::SetBool(std::string_view name, bool value) {
  Set("SetBool", name, Kind::Bool, value ? 1.0f : 0.0f, value ? "true" : "false");
}
bool Animator::GetBool(std::string_view name) const {
  return Get(name, Kind::Bool) != 0;
}

void Animator::SetInteger(std::string_view name, int value) {
  char text[16];
  auto end = fmt::format_to_n(text, sizeof text, "{}", value).out;
  Set("SetInteger", name, Kind::Int, double(value), std::string_view(text, size_t(end - text)));
}
int Animator::GetInteger(std::string_view name) const {
  return int(Get(name, Kind::Int));
}

void Animator::SetFloat(std::string_view name, float value) {
  Call& kept = Set("SetFloat", name, Kind::Float, value, "");
  kept.isFloat = true;
  kept.floatValue = value;
}
float Animator::GetFloat(std::string_view name) const {
  return float(Get(name, Kind::Float));
}

void Animator::SetTrigger(std::string_view name) {
  Set("SetTrigger", name, Kind::Trigger, 1, "");
}
void Animator::ResetTrigger(std::string_view name) {
  Set("ResetTrigger", name, Kind::Trigger, 0, "");
}
bool Animator::GetTrigger(std::string_view name) const {
  return Get(name, Kind::Trigger) != 0;
}

void Animator::Spin(AnimatorMotion& m, Transform& t, float dt) {
  float degrees = m.degreesPerSecond * GetFloat(m.parameter) * speed * dt;
  if (degrees == 0 || glm::length(m.axis) == 0) return;
  // The quaternion is rebuilt only when the angle or axis differs bit for bit from the last one; a
  // steady spin at a steady frame time reuses it.
  if (!m.turnKnown || std::memcmp(&degrees, &m.turnDegrees, sizeof degrees) != 0 ||
      std::memcmp(&m.axis, &m.turnAxis, sizeof m.axis) != 0) {
    m.turn = glm::angleAxis(glm::radians(degrees), glm::normalize(m.axis));
    m.turnDegrees = degrees;
    m.turnAxis = m.axis;
    m.turnKnown = true;
  }
  t.SetLocalRotation(t.localRotation() * m.turn);
}

void Animator::Pulse(AnimatorMotion& m, Transform& t, float dt, std::vector<Param*>& used) {
  if (GetTrigger(m.parameter)) {
    // The trigger stays set until Advance ends, so another motion later in the list can start on
    // it too. The lookup can't miss, as GetTrigger has just found the name.
    used.push_back(&params_.find(m.parameter)->second);
    // A trigger in mid-pulse restarts the time but keeps the first base scale; taking the swollen
    // scale instead would make the object grow with each restart.
    if (m.pulseTime < 0) m.baseScale = t.localScale();
    m.pulseTime = 0;
    ++pulseCount;
  } else if (m.pulseTime >= 0) {
    m.pulseTime += dt * speed;
  }
  if (m.pulseTime < 0) return;
  if (m.pulseDuration <= 0 || m.pulseTime >= m.pulseDuration) {
    t.SetLocalScale(m.baseScale);
    m.pulseTime = -1;
    return;
  }
  // Half a sine wave: with pulseScale 1.2 and duration 0.3, time 0.15 gives swell 1 and so 1.2
  // times the base scale. The test above keeps a zero duration out of the division.
  float swell = std::sin(std::numbers::pi_v<float> * m.pulseTime / m.pulseDuration);
  t.SetLocalScale(m.baseScale * (1 + (m.pulseScale - 1) * swell));
}

void Animator::Advance(float dt) {
  used_.clear();  // triggers consumed this frame
  for (AnimatorMotion& m : motions) {
    // An unset target means the animator's own object; a target that was set but is gone gives
    // null, and its motion is skipped.
    GameObject* target = m.target.handle() ? m.target.get() : &gameObject();
    if (!target) continue;
    if (m.kind == MotionKind::Spin)
      Spin(m, target->transform(), dt);
    else
      Pulse(m, target->transform(), dt, used_);
  }
  for (Param* p : used_) p->number = 0;
}

}  // namespace mp
