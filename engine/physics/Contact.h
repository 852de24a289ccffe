// Contact: what a behaviour learns when one of its object's solid colliders touches
// another (Behaviour::OnContactEnter / OnContactStay). Built by the PhysicsWorld after each
// step and valid only during the call: keep Ref<Collider> or Ref<GameObject>, not pointers.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace mp {

class Collider;
class GameObject;

struct Contact {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // the other collider's object
  std::string tag;                   // the other object's tag
  vec3 point{0};                     // the deepest contact, halfway between the surfaces (m)
  vec3 normal{0, 1, 0};              // unit, pointing from the other collider towards this one
  vec3 relativeVelocity{0};          // the other's velocity minus this one's, before the step (m/s)
};

}  // namespace mp
