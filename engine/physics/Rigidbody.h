// Rigidbody: makes an object move under physics (dynamic) or be moved by scripts while
// pushing others (isKinematic). Its colliders, and those of children without a Rigidbody of
// their own, are its shape. Owned by its GameObject; the PhysicsWorld keeps the body while the
// component is enabled on an active object. Units: kg, m, s, radians for angles.
//
// Fields may be changed at any time; the change takes effect at the next physics step.
// Velocities set while the body is out of the physics world are kept and used when it enters.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mp {

namespace detail {
struct BodyState;
struct PhysicsImpl;
}  // namespace detail

enum class ForceMode {
  Force,          // continuous, N: dv = F / m * dt, applied over the next step
  Acceleration,   // continuous, m/s²: dv = a * dt, applied over the next step
  Impulse,        // N·s: dv = F / m, at once
  VelocityChange  // m/s: dv = F, at once
};

class Rigidbody : public Component {
 public:
  float mass = 1;            // kg; at least 0.0001
  bool isKinematic = false;  // moved by its Transform or MovePosition, not by forces
  bool useGravity = true;
  float drag = 0;             // linear damping per second: v *= 1 / (1 + drag * dt) each step
  float angularDrag = 0.05f;  // the same for rotation
  bool freezeRotation = false;

  void VisitFields(FieldVisitor& v) override;

  vec3 velocity() const;  // m/s, world
  void SetVelocity(vec3 v);
  vec3 angularVelocity() const;  // rad/s, world
  void SetAngularVelocity(vec3 w);
  // Forces on a body outside the physics world: Impulse and VelocityChange change the kept
  // velocity; Force and Acceleration are dropped (no step will integrate them).
  void AddForce(vec3 force, ForceMode mode = ForceMode::Force);
  // Torque in world space (N·m, or rad/s² / rad/s for the velocity modes).
  void AddTorque(vec3 torque, ForceMode mode = ForceMode::Force);
  // Moves the body to `position` (world, m) during the next step: a kinematic body sweeps there
  // (pushing what is in the way), a dynamic one is placed there. The Transform follows after the
  // step.
  void MovePosition(vec3 position);
  // Resting bodies fall asleep and cost nothing until something wakes them.
  bool isSleeping() const;
  void WakeUp();

 private:
  friend struct detail::PhysicsImpl;
  detail::BodyState* state_ = nullptr;  // owned by the PhysicsWorld
  vec3 velocity_{0};                    // kept while out of the physics world
  vec3 pendingForce_{0};                // newtons for the first step after it joins
  vec3 angularVelocity_{0};
  unsigned refused_ = 0;  // kinds of non-finite input already logged (NonFiniteInput bits)
};

}  // namespace mp
