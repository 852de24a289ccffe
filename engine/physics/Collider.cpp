/*
 * Turns each collider's public fields into the ColliderGeometry that the physics side builds
 * shapes from, and lists those fields for visitors. Each shape fills in only the members its kind
 * uses and leaves the rest at their defaults. The shape visitors call the base one first, so
 * isTrigger comes before the shape's own fields.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsImpl.h"

namespace mp {

// In the physics world the answer is the body the collider was actually given. Outside it, the
// parents are searched instead, except for a character, which has no body.
Rigidbody* Collider::attachedRigidbody() const {
  if (state_) return state_->body ? state_->body->rb : nullptr;
  if (dynamic_cast<const CharacterController*>(this)) return nullptr;
  return gameObject().GetComponentInParent<Rigidbody>();
}

void Collider::VisitFields(FieldVisitor& v) {
  v("isTrigger", isTrigger);
}

ColliderGeometry BoxCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Box;
  g.center = center;
  g.size = size;
  return g;
}

void BoxCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v("center", center);
  v("size", size);
}

ColliderGeometry SphereCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Sphere;
  g.center = center;
  g.radius = radius;
  return g;
}

void SphereCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v("center", center);
  v("radius", radius);
}

ColliderGeometry CapsuleCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Capsule;
  g.center = center;
  g.radius = radius;
  g.height = height;
  g.direction = direction;
  return g;
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v("center", center);
  v("radius", radius);
  v("height", height);
  v("direction", direction);
}

// The direction stays at its default of 1, the Y axis.
ColliderGeometry CylinderCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Cylinder;
  g.center = center;
  g.radius = radius;
  g.height = height;
  return g;
}

void CylinderCollider::VisitFields(FieldVisitor& v) {
  Collider::VisitFields(v);
  v("center", center);
  v("radius", radius);
  v("height", height);
}

}  // namespace mp
