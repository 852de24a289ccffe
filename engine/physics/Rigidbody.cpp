/*
 * Passes velocities, forces and moves from scripts to the Bullet body when `state_` is set, and
 * otherwise keeps what it can in the component's own fields. Setters refuse non-finite input
 * first, so a NaN reaches neither place. With a body, the velocity, force and torque calls refresh
 * its settings before touching it, then wake it if it is dynamic. MovePosition only records a
 * target, which the sync before the next step applies.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsImpl.h"

namespace mp {

using detail::IsFinite;
using detail::ToBt;
using detail::ToVec;

// Visits the six public settings only; velocities and the pending force are run-time state and
// stay out.
void Rigidbody::VisitFields(FieldVisitor& v) {
  v("mass", mass);
  v("isKinematic", isKinematic);
  v("useGravity", useGravity);
  v("drag", drag);
  v("angularDrag", angularDrag);
  v("freezeRotation", freezeRotation);
}

vec3 Rigidbody::velocity() const {
  return state_ ? ToVec(state_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(vec3 v) {
  if (!IsFinite(v))
    return detail::RefuseNonFinite(*this, refused_, detail::kVelocityInput, "velocity");
  if (!state_) {
    velocity_ = v;
    return;
  }
  // Refreshing comes first because dynamic() below reads the body's state.
  state_->impl->RefreshSettings(*state_);
  state_->body->setLinearVelocity(ToBt(v));
  if (state_->dynamic()) state_->body->activate();
}

vec3 Rigidbody::angularVelocity() const {
  return state_ ? ToVec(state_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(vec3 w) {
  if (!IsFinite(w))
    return detail::RefuseNonFinite(*this, refused_, detail::kAngularVelocityInput,
                                   "angular velocity");
  if (!state_) {
    angularVelocity_ = w;
    return;
  }
  state_->impl->RefreshSettings(*state_);
  state_->body->setAngularVelocity(ToBt(w));
  if (state_->dynamic()) state_->body->activate();
}

void Rigidbody::AddForce(vec3 force, ForceMode mode) {
  if (!IsFinite(force))
    return detail::RefuseNonFinite(*this, refused_, detail::kForceInput, "force");
  if (!state_) {
    if (isKinematic) return;
    // Not in the world yet (it joins at the next step): keep the push for that step.
    if (mode == ForceMode::Force) pendingForce_ += force;
    // Turned into newtons with the mass of this moment: 3 m/s² at 2 kg is kept as 6 N, and a later
    // change of mass does not rescale it.
    if (mode == ForceMode::Acceleration) pendingForce_ += force * mass;
    // The floor keeps a zero or negative mass from dividing by zero or flipping the push. An
    // impulse of 10 at 2 kg adds 5 m/s.
    if (mode == ForceMode::Impulse) velocity_ += force / std::max(mass, 1e-4f);
    if (mode == ForceMode::VelocityChange) velocity_ += force;
    return;
  }
  state_->impl->RefreshSettings(*state_);
  if (!state_->dynamic()) return;
  btRigidBody& body = *state_->body;
  btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      body.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Dividing by the inverse mass multiplies by the mass: at 4 kg the inverse is 0.25, so 3
      // m/s² becomes 12 N.
      body.applyCentralForce(f / body.getInvMass());
      break;
    case ForceMode::Impulse:
      body.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      // Writing the velocity directly skips the linear factor that Bullet's force and impulse
      // calls apply themselves, so it is applied here.
      body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor());
      break;
  }
  // Bullet does not integrate a sleeping body, so without this the push would have no effect on
  // one at rest.
  body.activate();
}

void Rigidbody::AddTorque(vec3 torque, ForceMode mode) {
  if (!IsFinite(torque))
    return detail::RefuseNonFinite(*this, refused_, detail::kTorqueInput, "torque");
  if (!state_) {
    // No inertia tensor is at hand without a body, so only the mode that needs none is kept; the
    // other modes do nothing here.
    if (mode == ForceMode::VelocityChange && !isKinematic && !freezeRotation)
      angularVelocity_ += torque;
    return;
  }
  state_->impl->RefreshSettings(*state_);
  if (!state_->dynamic()) return;
  btRigidBody& body = *state_->body;
  btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      body.applyTorque(t);
      break;
    case ForceMode::Acceleration: {
      const btMatrix3x3& inverse = body.getInvInertiaTensorWorld();
      // Torque is inertia times angular acceleration, and Bullet stores the inverse tensor, so it
      // is inverted back. The determinant test avoids inverting a singular one.
      if (std::abs(inverse.determinant()) > 1e-12f) body.applyTorque(inverse.inverse() * t);
      break;
    }
    case ForceMode::Impulse:
      body.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor());
      break;
  }
  body.activate();
}

void Rigidbody::MovePosition(vec3 position) {
  if (!state_) {
    if (IsFinite(position)) transform().SetPosition(position);
    return;
  }
  if (!IsFinite(position)) {
    state_->impl->WarnNonFinite(gameObject());
    return;
  }
  // A second call before the step replaces the first target. SyncBody places the body there with
  // the Transform's rotation, and WriteBack clears the flag after the step.
  state_->hasTarget = true;
  state_->target = position;
}

bool Rigidbody::isSleeping() const {
  return state_ && state_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  // Passing true forces activation and restarts Bullet's count towards sleep.
  if (state_ && state_->dynamic()) state_->body->activate(true);
}

}  // namespace mp
