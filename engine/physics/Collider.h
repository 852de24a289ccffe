// Colliders: the shapes an object has in the physics world (box, sphere, capsule, cylinder).
// A collider belongs to its GameObject; the PhysicsWorld keeps its physics-side state while
// the collider is enabled on an active object. Pose and scale follow the object's Transform.
//
// A collider moves with the nearest enabled Rigidbody on its object or a parent (it becomes one
// shape of that body); without one it is static, and a script may move it through its Transform.
// A trigger (isTrigger) reports enter / exit of other colliders and never pushes anything.
// Scaling (lossyScale, absolute values): a box scales per axis; a sphere's radius by the
// largest axis; a capsule's radius by the larger of its two cross axes and its height by its
// own axis; a cylinder (always along Y) likewise. Centers scale with the object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mp {

class Rigidbody;
class CharacterController;
namespace detail {
struct ColliderState;
struct PhysicsImpl;
}  // namespace detail

// A collider's shape in its object's local space, before scaling. Lengths in metres.
struct ColliderGeometry {
  enum class Kind { Box, Sphere, Capsule, Cylinder };
  Kind kind = Kind::Box;
  vec3 center{0};
  vec3 size{1};         // box: full edge lengths
  float radius = 0.5f;  // sphere, capsule, cylinder
  float height = 2;     // capsule (caps included), cylinder
  int direction = 1;    // capsule axis: 0 = X, 1 = Y, 2 = Z
  bool operator==(const ColliderGeometry&) const = default;
};

class Collider : public Component {
 public:
  bool isTrigger = false;

  // The Rigidbody this collider moves with, or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;
  // True while the collider is in the physics world (enabled, active, a PhysicsWorld exists).
  bool isInPhysicsWorld() const { return state_ != nullptr; }
  virtual ColliderGeometry geometry() const = 0;

  void VisitFields(FieldVisitor& v) override;

 private:
  friend struct detail::PhysicsImpl;
  friend class CharacterController;
  detail::ColliderState* state_ = nullptr;  // owned by the PhysicsWorld
};

class BoxCollider : public Collider {
 public:
  vec3 center{0};
  vec3 size{1};
  ColliderGeometry geometry() const override;
  void VisitFields(FieldVisitor& v) override;
};

class SphereCollider : public Collider {
 public:
  vec3 center{0};
  float radius = 0.5f;
  ColliderGeometry geometry() const override;
  void VisitFields(FieldVisitor& v) override;
};

class CapsuleCollider : public Collider {
 public:
  vec3 center{0};
  float radius = 0.5f;
  float height = 2;   // end to end, caps included
  int direction = 1;  // 0 = X, 1 = Y, 2 = Z
  ColliderGeometry geometry() const override;
  void VisitFields(FieldVisitor& v) override;
};

class CylinderCollider : public Collider {
 public:
  vec3 center{0};
  float radius = 0.5f;
  float height = 2;  // along the object's Y axis
  ColliderGeometry geometry() const override;
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace mp
