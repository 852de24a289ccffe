// Rigid bodies: making them, giving them their shapes and settings, taking them away.
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsImpl.h"

namespace mp::detail {
namespace {

// Rigidbody::drag is "v *= 1 / (1 + drag * dt) per step"; Bullet's damping is
// "v *= (1 - damping) ^ dt". Same decay per step for the step the body runs at.
float Damping(float drag, float dt) {
  // Written as a negated test so that NaN counts as no drag as well.
  if (!(drag > 0)) return 0;
  if (!(dt > 0)) dt = 0.02f;
  float perStep = 1.0f / (1.0f + drag * dt);
  // With drag 1 and dt 0.02, perStep is 0.9804; raised to the 50 steps in a second it leaves about
  // 0.37 of the speed, so the damping is about 0.63.
  return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

}  // namespace

void PhysicsImpl::AddBody(Rigidbody& rb) {
  auto owned = std::make_unique<BodyState>();
  BodyState& b = *owned;
  b.impl = this;
  b.rb = &rb;
  b.transform = &rb.transform();
  b.empty = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.empty.get());
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b);
  b.body->setUserIndex(kOwnerBody);
  b.slot = bodies.size();
  bodies.push_back(std::move(owned));
  rb.state_ = &b;
  freshBodies.push_back(&b);

  // Forced, as a new body has no earlier settings to compare with, and done before the velocities
  // and waiting force are handed over, which only a dynamic body takes.
  ApplySettings(b, ReadSettings(rb, world.time.fixedDeltaTime), true);
  if (b.dynamic()) {
    b.body->setLinearVelocity(ToBt(rb.velocity_));
    b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
    b.body->applyCentralForce(ToBt(rb.pendingForce_));
  }
  rb.pendingForce_ = vec3(0);
  // Colliders already in the world under it become its shapes; it enters the simulation
  // with them at the next step or query (RefreshFresh).
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>())
    if (c->state_ && NearestBody(*c->state_) == &b) Rehome(*c->state_, &b);
}

void PhysicsImpl::PlaceNewBody(BodyState& b) {
  btTransform pose = BodyPose(b);
  // A body with a non-finite pose stays out of the simulation, as such numbers would spread to
  // whatever it touches.
  if (!IsFinite(pose)) {
    WarnNonFinite(b.rb->gameObject());
    return;
  }
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  AddBodyToWorld(b);
}

void PhysicsImpl::RemoveBody(BodyState& b) {
  b.dying = true;
  std::erase(freshBodies, &b);
  DropJoints(b);
  Rigidbody& rb = *b.rb;
  // The velocities go back to the component, so a dynamic body added for it again starts with them
  // (AddBody).
  rb.velocity_ = ToVec(b.body->getLinearVelocity());
  rb.angularVelocity_ = ToVec(b.body->getAngularVelocity());
  if (b.inWorld) RemoveBodyFromWorld(b);
  // A copy, since finding the colliders new homes can change the body's own lists during the walk.
  std::vector<ColliderState*> members = b.solids;
  members.insert(members.end(), b.triggers.begin(), b.triggers.end());
  for (ColliderState* s : members) {
    if (s->collider->isActiveAndEnabled()) {
      Rehome(*s, NearestBody(*s));
    } else {
      // Leaving too (its object is being deactivated or destroyed): no home in between.
      Unhome(*s);
      fresh.push_back(s);
    }
  }
  rb.state_ = nullptr;
  SwapRemove(bodies, b);
}

void PhysicsImpl::RebuildBodyShape(BodyState& b) {
  bool wasIn = b.inWorld;
  if (wasIn) RemoveBodyFromWorld(b);
  btCollisionShape* shape = b.empty.get();
  // One collider sitting exactly on the body needs no offset, so its shape is used directly;
  // otherwise a compound carries each shape's pose relative to the body.
  if (b.solids.size() == 1 && b.solids[0]->transform == b.transform &&
      b.solids[0]->geometry.center == vec3(0)) {
    b.solids[0]->child = 0;
    shape = b.solids[0]->shape.get();
  } else if (!b.solids.empty()) {
    auto compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
    btTransform toBody = BodyPose(b).inverse();
    for (size_t i = 0; i < b.solids.size(); ++i) {
      ColliderState& s = *b.solids[i];
      s.child = int(i);
      btTransform local = toBody * ShapePose(s);
      if (!IsFinite(local)) local.setIdentity();
      compound->addChildShape(local, s.shape.get());
    }
    // The body must point to the new compound before the assignment below frees the old one.
    b.body->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    shape = b.compound.get();
  }
  b.body->setCollisionShape(shape);
  ApplyMassAndFlags(b);
  if (wasIn) AddBodyToWorld(b);
}

void PhysicsImpl::ApplyMassAndFlags(BodyState& b) {
  btRigidBody& body = *b.body;
  // Bullet takes mass 0 as immovable, so that is kept for kinematic bodies and a dynamic one gets
  // at least 0.0001.
  float mass = b.settings.kinematic ? 0.0f : std::max(b.settings.mass, 1e-4f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) body.getCollisionShape()->calculateLocalInertia(mass, inertia);
  body.setMassProps(mass, inertia);
  body.updateInertiaTensor();
  // Read after setMassProps, which marks a body of zero mass as static.
  int flags = body.getCollisionFlags() & ~kSolidFlags;
  body.setCollisionFlags(b.settings.kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT
                                              : flags);
}

void PhysicsImpl::ApplySettings(BodyState& b, const BodySettings& next, bool force) {
  // The collision groups are chosen when the body enters the world, so a change of kinematic takes
  // it out and puts it back; other settings change in place.
  bool flip = force || next.kinematic != b.settings.kinematic;
  bool wasIn = b.inWorld;
  if (wasIn && flip) RemoveBodyFromWorld(b);
  b.settings = next;
  ApplyMassAndFlags(b);
  btRigidBody& body = *b.body;
  if (next.kinematic) {
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else if (flip) {
    body.forceActivationState(ACTIVE_TAG);
  }
  if (next.gravity && !next.kinematic) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(gravity));
  } else {
    // Without the flag, adding the body to the world would give it the world's gravity again.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  body.setDamping(Damping(next.drag, next.dt), Damping(next.angularDrag, next.dt));
  body.setAngularFactor(next.freeze ? 0.0f : 1.0f);
  if (next.freeze) body.setAngularVelocity(btVector3(0, 0, 0));
  if (wasIn && flip) AddBodyToWorld(b);
  if (!next.kinematic) body.activate();
}

void PhysicsImpl::RefreshSettings(BodyState& b) {
  BodySettings next = ReadSettings(*b.rb, world.time.fixedDeltaTime);
  // Equal settings stop here; applying them would wake a sleeping dynamic body each time.
  if (!(next == b.settings)) ApplySettings(b, next, false);
}

void PhysicsImpl::AddBodyToWorld(BodyState& b) {
  if (b.inWorld) return;
  // A kinematic body meets only the dynamic group, while a dynamic body meets both groups.
  if (b.settings.kinematic)
    dynamics.addRigidBody(b.body.get(), kStaticGroup, kDynamicGroup);
  else
    dynamics.addRigidBody(b.body.get(), kDynamicGroup, kDynamicGroup | kStaticGroup);
  b.inWorld = true;
  RoomForCandidates();
}

void PhysicsImpl::RemoveBodyFromWorld(BodyState& b) {
  if (!b.inWorld) return;
  dynamics.removeRigidBody(b.body.get());
  b.inWorld = false;
}

}  // namespace mp::detail
