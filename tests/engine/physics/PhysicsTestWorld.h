// The physics tests' world: a World with a PhysicsWorld, objects with colliders and bodies
// made in one line, frames of one fixed step each, and a behaviour that records the physics
// events it receives so tests can read them back in order.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace mp::test {

// Writes "enter NAME", "exit NAME", "contact NAME", "stay NAME" (NAME: the other object).
class PhysicsEventLog : public Behaviour {
 public:
  std::vector<std::string> events;
  std::vector<Contact> contacts;  // enters and stays, in order
  std::vector<Collider*> others;  // the collider passed to each trigger event

  void OnTriggerEnter(Collider& c) override { Trigger("enter ", c); }
  void OnTriggerExit(Collider& c) override { Trigger("exit ", c); }
  void OnContactEnter(const Contact& c) override { Touch("contact ", c); }
  void OnContactStay(const Contact& c) override { Touch("stay ", c); }

  int Count(const std::string& event) const {
    return int(std::count(events.begin(), events.end(), event));
  }
  void Clear() {
    events.clear();
    contacts.clear();
    others.clear();
  }

 private:
  void Trigger(const char* what, Collider& c) {
    events.push_back(what + c.gameObject().name);
    others.push_back(&c);
  }
  void Touch(const char* what, const Contact& c) {
    events.push_back(what + c.gameObject->name);
    contacts.push_back(c);
  }
};

class PhysicsTestWorld {
 public:
  explicit PhysicsTestWorld(float fixedStep = 0.02f) {
    RegisterPhysicsTypes();
    world_.time.fixedDeltaTime = fixedStep;
    physics_ = &world_.AddSystem(std::make_unique<PhysicsWorld>(world_));
  }

  World& world() { return world_; }
  PhysicsWorld& physics() { return *physics_; }
  Log& log() { return world_.log; }

  // Frames of exactly one fixed step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world_.Frame(world_.time.fixedDeltaTime);
  }
  // Frames of `dt` seconds (the accumulator decides how many steps run).
  void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) world_.Frame(dt);
  }

  GameObject& Object(const std::string& name, vec3 position, Transform* parent = nullptr) {
    GameObject& go = world_.CreateObject(name, parent);
    go.transform().SetPosition(position);
    return go;
  }
  BoxCollider& Box(const std::string& name, vec3 position, vec3 size = vec3(1),
                   Transform* parent = nullptr) {
    GameObject& go = Object(name, position, parent);
    auto& box = go.AddComponent<BoxCollider>();
    box.size = size;
    return box;
  }
  SphereCollider& Sphere(const std::string& name, vec3 position, float radius = 0.5f,
                         Transform* parent = nullptr) {
    GameObject& go = Object(name, position, parent);
    auto& sphere = go.AddComponent<SphereCollider>();
    sphere.radius = radius;
    return sphere;
  }
  // A static floor whose top face is at y = 0.
  BoxCollider& Floor(float top = 0) {
    return Box("Floor", vec3(0, top - 0.5f, 0), vec3(40, 1, 40));
  }

  static Rigidbody& Body(Component& on, float mass = 1, bool kinematic = false,
                         bool gravity = true) {
    auto& rb = on.gameObject().AddComponent<Rigidbody>();
    rb.mass = mass;
    rb.isKinematic = kinematic;
    rb.useGravity = gravity;
    return rb;
  }
  static PhysicsEventLog& Events(Component& on) {
    return on.gameObject().AddComponent<PhysicsEventLog>();
  }

 private:
  World world_;
  PhysicsWorld* physics_ = nullptr;
};

}  // namespace mp::test
