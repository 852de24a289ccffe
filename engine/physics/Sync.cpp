// Keeping the simulation and the Transforms in step: what scripts moved goes in before a
// step, what the simulation moved comes out after it.
#include <cmath>

#include "engine/physics/PhysicsImpl.h"

namespace mp::detail {
namespace {
constexpr float kSamePlace2 = 1e-12f;  // m², squared
constexpr float kSameTurn = 1e-6f;     // 1 - |dot| of two rotations

// Clears a transform's hasChanged once physics has taken its pose. Its matrix is brought up
// to date too: Transform::MarkDirty stops at a parent whose matrix is already stale, so a
// stale matrix left here would keep a later move of a parent from flagging this transform.
void Consume(Transform& t) {
  t.localToWorld();
  t.hasChanged = false;
}

bool SamePose(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > kSamePlace2) return false;
  return 1 - std::abs(a.getRotation().dot(b.getRotation())) < kSameTurn;
}
}  // namespace

BodySettings PhysicsImpl::ReadSettings(const Rigidbody& rb, float dt) const {
  BodySettings s;
  // A non-finite mass would reach Bullet as a NaN inverse mass (or a zero one, and then an
  // infinite force); it counts as the default 1 kg. SyncBody logs it once.
  s.mass = std::isfinite(rb.mass) ? rb.mass : 1.0f;
  s.kinematic = rb.isKinematic;
  s.gravity = rb.useGravity;
  s.drag = rb.drag;
  s.angularDrag = rb.angularDrag;
  s.freeze = rb.freezeRotation;
  s.dt = dt;
  return s;
}

btTransform PhysicsImpl::BodyPose(const BodyState& b) const {
  return btTransform(ToBt(glm::normalize(b.transform->rotation())), ToBt(b.transform->position()));
}

void PhysicsImpl::WarnNonFinite(const GameObject& go) {
  if (!warned.insert(go.handle().Key()).second) return;
  world.log.Write("physics: " + go.name + " has a non-finite position; not moved");
}

bool PhysicsImpl::RecoverRunaway(BodyState& b) {
  btRigidBody& body = *b.body;
  if (IsFinite(body.getWorldTransform()) && IsFinite(ToVec(body.getLinearVelocity())) &&
      IsFinite(ToVec(body.getAngularVelocity())))
    return false;
  // Forces too large for floats: the body goes back to where its Transform last was, at rest,
  // before its NaN reaches the broadphase or what it touches.
  btTransform pose = BodyPose(b);
  if (!IsFinite(pose)) pose.setIdentity();
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
  body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
  body.clearForces();
  dynamics.updateSingleAabb(&body);
  if (runaways.insert(b.rb->gameObject().handle().Key()).second)
    world.log.Write("physics: " + b.rb->gameObject().name +
                    " was pushed to a non-finite pose or speed; put back at rest");
  return true;
}

void PhysicsImpl::RefreshFields(ColliderState& s) {
  bool trigger = !s.character && s.collider->isTrigger;
  if (trigger != s.trigger) {
    Unhome(s);
    s.trigger = trigger;
    Rehome(s, NearestBody(s));
  }
  if (!(s.collider->geometry() == s.geometry) || s.transform->lossyScale() != s.scale) Reshape(s);
}

void PhysicsImpl::SyncBeforeStep(float dt) {
  synced.clear();
  RefreshFresh();
  for (auto& b : bodies) SyncBody(*b, dt);
  for (auto& s : colliders) SyncCollider(*s);
  for (Transform* t : synced) Consume(*t);
  for (auto& j : joints) SyncJoint(*j);
}

void PhysicsImpl::SyncBody(BodyState& b, float dt) {
  if (!std::isfinite(b.rb->mass) && badMass.insert(b.rb->gameObject().handle().Key()).second)
    world.log.Write("physics: " + b.rb->gameObject().name + " has a non-finite mass; using 1 kg");
  BodySettings next = ReadSettings(*b.rb, dt);
  if (!(next == b.settings)) ApplySettings(b, next, false);
  Transform& t = *b.transform;
  if (b.hasTarget)
    PlaceBody(b, b.target, t.rotation(), b.dynamic());
  else if (t.hasChanged)
    PlaceBody(b, t.position(), t.rotation(), b.dynamic());
  if (t.hasChanged) synced.push_back(&t);
  if (listening && b.dynamic()) b.preVelocity = ToVec(b.body->getLinearVelocity());
}

void PhysicsImpl::SyncCollider(ColliderState& s) {
  Transform& t = *s.transform;
  bool moved = t.hasChanged;
  if (moved) {
    synced.push_back(&t);
    BodyState* body = NearestBody(s);  // the hierarchy may have changed
    if (body != s.body) Rehome(s, body);
  }
  bool trigger = !s.character && s.collider->isTrigger;
  if (trigger != s.trigger) {
    Unhome(s);
    s.trigger = trigger;
    Rehome(s, NearestBody(s));
  }
  if (!(s.collider->geometry() == s.geometry) || (moved && t.lossyScale() != s.scale)) {
    Reshape(s);
  } else if (moved) {
    if (s.object)
      PlaceOwnObject(s);
    else if (s.body)
      UpdateChildPose(s);
  }
}

bool PhysicsImpl::PlaceBody(BodyState& b, vec3 position, quat rotation, bool teleport) {
  btTransform pose(ToBt(glm::normalize(rotation)), ToBt(position));
  if (!IsFinite(pose)) {
    WarnNonFinite(b.rb->gameObject());
    return false;
  }
  btRigidBody& body = *b.body;
  if (b.inWorld && SamePose(body.getWorldTransform(), pose)) return true;  // nothing moved it
  body.setWorldTransform(pose);
  // A kinematic body keeps its last pose as the interpolation start: the step turns the
  // move into a velocity, so what it pushes is pushed smoothly.
  if (teleport || !b.inWorld) body.setInterpolationWorldTransform(pose);
  if (!b.inWorld) AddBodyToWorld(b);
  if (b.dynamic()) body.activate(true);
  dynamics.updateSingleAabb(&body);
  return true;
}

bool PhysicsImpl::PlaceOwnObject(ColliderState& s) {
  btTransform pose = ShapePose(s);
  if (!IsFinite(pose)) {
    WarnNonFinite(s.collider->gameObject());
    return false;
  }
  btCollisionObject& o = *s.object;
  if (s.inWorld && SamePose(o.getWorldTransform(), pose)) return true;
  o.setWorldTransform(pose);
  if (!s.inWorld) {
    o.setInterpolationWorldTransform(pose);
    AddOwnToWorld(s);
  } else if (!s.trigger && !s.character && !s.moving) {
    // A static collider that scripts move: kept awake so that it wakes what it runs into.
    s.moving = true;
    o.setCollisionFlags((o.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                        btCollisionObject::CF_KINEMATIC_OBJECT);
    o.forceActivationState(DISABLE_DEACTIVATION);
  }
  dynamics.updateSingleAabb(&o);
  return true;
}

void PhysicsImpl::UpdateChildPose(ColliderState& s) {
  BodyState& b = *s.body;
  if (!b.compound || b.body->getCollisionShape() != b.compound.get()) return;
  btTransform local = BodyPose(b).inverse() * ShapePose(s);
  if (!IsFinite(local)) {
    WarnNonFinite(s.collider->gameObject());
    return;
  }
  if (SamePose(b.compound->getChildTransform(s.child), local)) return;
  b.compound->updateChildTransform(s.child, local, true);
  if (b.inWorld) {
    if (b.dynamic()) b.body->activate();
    dynamics.updateSingleAabb(b.body.get());
  }
}

void PhysicsImpl::WriteBack() {
  for (auto& owned : bodies) {
    BodyState& b = *owned;
    if (!b.inWorld) continue;
    Transform& t = *b.transform;
    if (b.settings.kinematic) {
      if (!b.hasTarget) continue;
      b.hasTarget = false;
      t.SetPosition(b.target);
    } else {
      b.hasTarget = false;
      btRigidBody& body = *b.body;
      if (body.getActivationState() == ISLAND_SLEEPING) continue;
      if (RecoverRunaway(b)) continue;
      const btTransform& pose = body.getWorldTransform();
      t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    }
    // The simulation moved these; it is no teleport.
    Consume(t);
    for (ColliderState* s : b.solids) Consume(*s->transform);
    for (ColliderState* s : b.triggers) {
      PlaceOwnObject(*s);
      Consume(*s->transform);
    }
  }
}

// ---------------------------------------------------------------- hinges

void PhysicsImpl::SyncJoint(JointState& j) {
  HingeJoint& h = *j.joint;
  Rigidbody* rbA = h.gameObject().GetComponent<Rigidbody>();
  BodyState* a = rbA ? rbA->state_ : nullptr;
  Rigidbody* rbB = h.connectedBody.get();
  BodyState* b = rbB ? rbB->state_ : nullptr;
  Handle connected = h.connectedBody.handle();
  bool same = j.a == a && j.b == b && j.connected == connected && j.anchor == h.anchor &&
              j.axis == h.axis && j.useLimits == h.useLimits && j.min == h.min && j.max == h.max;
  if (j.constraint && same) return;
  if (j.constraint) {
    dynamics.removeConstraint(j.constraint.get());
    j.constraint.reset();
    h.connected_ = false;
  }
  j.a = a;
  j.b = b;
  j.connected = connected;
  j.anchor = h.anchor;
  j.axis = h.axis;
  j.useLimits = h.useLimits;
  j.min = h.min;
  j.max = h.max;
  if (!a || !a->inWorld || a == b) return;
  if (connected && (!b || !b->inWorld)) return;

  vec3 worldAnchor = h.transform().TransformPoint(h.anchor);
  vec3 worldAxis = h.transform().TransformDirection(h.axis);
  if (!IsFinite(worldAnchor) || !IsFinite(worldAxis) || glm::length(worldAxis) < 1e-6f) return;
  // The hinge frame: origin at the anchor, Z along the axis; B's frame starts equal to A's,
  // so the hinge angle is 0 where the joint was made.
  btVector3 z = ToBt(glm::normalize(worldAxis)), x, y;
  btPlaneSpace1(z, x, y);
  btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
  btTransform frameWorld(basis, ToBt(worldAnchor));
  const btTransform& poseA = a->body->getWorldTransform();
  btTransform frameA = poseA.inverse() * frameWorld;
  if (b) {
    btTransform frameB = b->body->getWorldTransform().inverse() * frameWorld;
    j.constraint = std::make_unique<btHingeConstraint>(*a->body, *b->body, frameA, frameB);
  } else {
    j.constraint = std::make_unique<btHingeConstraint>(*a->body, frameA);
  }
  if (h.useLimits && std::isfinite(h.min) && std::isfinite(h.max))
    j.constraint->setLimit(glm::radians(h.min), glm::radians(h.max));
  dynamics.addConstraint(j.constraint.get(), true);
  h.connected_ = true;
  a->body->activate();
}

void PhysicsImpl::DropJoints(const BodyState& b) {
  for (auto& j : joints) {
    if (j->a != &b && j->b != &b) continue;
    if (j->constraint) dynamics.removeConstraint(j->constraint.get());
    j->constraint.reset();
    j->a = j->b = nullptr;
    j->joint->connected_ = false;
  }
}

}  // namespace mp::detail
