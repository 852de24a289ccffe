// HingeJoint: holds this object's Rigidbody to a connected body (or a fixed point in the
// world) at an anchor, free to turn only about one axis, optionally between two angles.
// Owned by its GameObject, which needs a Rigidbody; the PhysicsWorld keeps the constraint
// while the joint and both bodies are in the physics world (while a connected body is set but
// missing, the joint holds nothing). Anchor and axis are captured in both bodies' frames when
// the constraint is made, at the step after the bodies enter; changing a field remakes it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace mp {

class Rigidbody;
namespace detail {
struct JointState;
struct PhysicsImpl;
}  // namespace detail

class HingeJoint : public Component {
 public:
  Ref<Rigidbody> connectedBody;  // empty: held to the anchor's place in the world
  vec3 anchor{0};                // local point on this object (m, scaled with it)
  vec3 axis{1, 0, 0};            // local hinge axis
  bool useLimits = false;
  float min = -90;  // degrees, turning of this body about the axis (right hand) from where it
  float max = 90;   // was when the joint was made

  void VisitFields(FieldVisitor& v) override;

  // True while the constraint exists in the physics world.
  bool isConnected() const { return state_ != nullptr && connected_; }
  // The current hinge angle in degrees (0 while not connected).
  float angle() const;

 private:
  friend struct detail::PhysicsImpl;
  detail::JointState* state_ = nullptr;  // owned by the PhysicsWorld
  bool connected_ = false;
};

}  // namespace mp
