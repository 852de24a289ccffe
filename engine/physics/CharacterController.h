// CharacterController: an upright capsule moved only by Move(), which sweeps it through the
// physics world and slides it along static and kinematic colliders (dynamic bodies are
// pushed aside by it, never stop it). No gravity: the caller adds its own fall to the move.
// Owned by its GameObject; it is a Collider, so triggers see it. Units: m, degrees.
#pragma once

#include "engine/physics/Collider.h"

namespace mp {

class CharacterController : public Collider {
 public:
  vec3 center{0};           // local, scaled by the object
  float radius = 0.5f;      // scaled by the larger of the X and Z scales
  float height = 2;         // end to end, scaled by the Y scale; at least 2 * radius
  float stepOffset = 0.3f;  // ledges up to this high are climbed (m)
  float slopeLimit = 45;    // steeper ground is a wall (degrees)

  // Moves by `displacement` (world, m) as far as the way is free, sliding along what it hits
  // (up to three slides), and sets the Transform at once. Outside a physics world it just moves.
  void Move(vec3 displacement);
  // Standing on walkable ground after the last Move (touched it, or it is within 2 cm below).
  bool isGrounded() const { return grounded_; }
  // The distance actually moved by the last Move over the frame time (m/s).
  vec3 velocity() const { return velocity_; }

  ColliderGeometry geometry() const override;
  void VisitFields(FieldVisitor& v) override;

 private:
  friend struct detail::PhysicsImpl;
  bool grounded_ = false;
  vec3 velocity_{0};
  unsigned refused_ = 0;  // non-finite moves already logged
};

}  // namespace mp
