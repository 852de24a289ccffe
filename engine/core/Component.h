// Components: the parts of a game object. A GameObject owns its components; a
// Behaviour is a component that receives the lifecycle hooks below from the World.
//
// Lifecycle, per component:
//   OnCreate   once, when its object is first active in the hierarchy (at once for objects
//              loaded or copied active; for objects made inactive, when first shown);
//   OnEnable / OnDisable  when it becomes enabled-and-active or stops being so;
//   OnStart    once, before its first OnFixedUpdate or OnUpdate;
//   OnDestroy  once, when the component or its object is destroyed.
// Per frame, in this order (World::Frame):
//   1 input sampled, deltaTime = frame time capped at 1/3 s
//   2 OnStart of components that have not had it
//   3 fixed steps from an accumulator: OnFixedUpdate of every behaviour, physics step,
//     trigger and contact events
//   4 OnUpdate of every enabled behaviour on an active object, in creation order
//   5 calls scheduled by name that are due; timed sequences that are due resume
//   6 tweens advance
//   7 OnLateUpdate; the host renders (World::renderStage)
//   8 sequences waiting for the end of the frame resume
//   9 destroyed objects are removed; a requested scene load happens
// OnQuit runs on every behaviour when the application quits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace mp {

class GameObject;
class Transform;
class World;
class FieldVisitor;
class Collider;
class Behaviour;
struct Contact;
struct TypeInfo;

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;

  // Transforms have no switch; every other component does.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // The editor fields, declared once: loading, copying, validation, dumps.
  virtual void VisitFields(FieldVisitor&) {}
  // The registered type of this component, or nullptr for an unregistered one.
  const TypeInfo* typeInfo() const;
  std::string_view typeName() const;

  bool isCreated() const { return created_; }
  bool isDestroyed() const { return destroyed_; }
  // This component as a Behaviour, or nullptr: what a dynamic_cast tells, for hot loops.
  Behaviour* asBehaviour() const { return asBehaviour_; }

  // Hooks, called by the World only.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 protected:
  Component() = default;
  // Runs when the enabled switch or the object's activity changes.
  virtual void OnActivityChanged(bool nowActive);

 private:
  friend class GameObject;
  friend class World;
  friend class Behaviour;
  GameObject* owner_ = nullptr;
  Behaviour* asBehaviour_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool destroyed_ = false;
  bool wasActive_ = false;
};

class Behaviour : public Component {
 public:
  Behaviour() { asBehaviour_ = this; }
  virtual void OnStart() {}
  // The per-frame hooks. A type that leaves one as it is gets it no more: the first call of
  // the empty one marks the behaviour, and the World's walk of that phase drops it.
  virtual void OnUpdate();
  virtual void OnFixedUpdate();
  virtual void OnLateUpdate();
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnContactEnter(const Contact&) {}
  virtual void OnContactStay(const Contact&) {}
  virtual void OnQuit() {}

  // Runs the named operation of this behaviour's type after `delaySeconds` of game time.
  void Invoke(std::string_view operation, float delaySeconds);
  void CancelInvoke(std::string_view operation);
  void CancelInvoke();
  bool IsInvoking(std::string_view operation) const;

  bool isStarted() const { return started_; }

 private:
  friend class World;
  bool started_ = false;
  uint8_t idlePhases_ = 0;  // bit per World::Phase whose hook this type leaves empty
  size_t order_ = 0;        // creation order, for the per-frame walk
};

}  // namespace mp
