/*
 * Holds the enabled switch, the type lookup and the default hooks of components. A changed switch
 * makes the World update the object's activity, and calls by name are scheduled, cancelled and
 * looked up there too.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Types.h"
#include "engine/core/World.h"

namespace mp {

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (owner_) owner_->world().UpdateActivity(*owner_);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

const TypeInfo* Component::typeInfo() const {
  // typeid on a polymorphic object gives its dynamic type, so a derived component finds its own
  // entry.
  return Types().Find(typeid(*this));
}

std::string_view Component::typeName() const {
  const TypeInfo* t = typeInfo();
  return t ? std::string_view(t->name) : std::string_view("?");
}

void Component::OnActivityChanged(bool nowActive) {
  if (nowActive)
    OnEnable();
  else
    OnDisable();
}

void Behaviour::OnUpdate() {
  // Reached only when the type has no override, or when an override calls it. An override that
  // does so is marked idle as well and loses this phase.
  idlePhases_ |= uint8_t(1u << World::kUpdatePhase);
}
void Behaviour::OnFixedUpdate() {
  idlePhases_ |= uint8_t(1u << World::kFixedPhase);
}
void Behaviour::OnLateUpdate() {
  idlePhases_ |= uint8_t(1u << World::kLatePhase);
}

void Behaviour::Invoke(std::string_view operation, float delaySeconds) {
  world().ScheduleCall(*this, operation, delaySeconds);
}

void Behaviour::CancelInvoke(std::string_view operation) {
  world().CancelCalls(*this, operation);
}

void Behaviour::CancelInvoke() {
  world().CancelCalls(*this, {});
}

bool Behaviour::IsInvoking(std::string_view operation) const {
  return world().HasCall(*this, operation);
}

}  // namespace mp
