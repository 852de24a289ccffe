// PhysicsWorld: the engine system that owns the rigid-body simulation (Bullet, hidden behind
// this header), steps it once per fixed step, keeps it in sync with the Transforms and
// delivers trigger and contact events. Installed once per World:
//   world.AddSystem(std::make_unique<PhysicsWorld>(world));
// Colliders, Rigidbodies, CharacterControllers and HingeJoints belong to it while they are
// enabled on an active object. A new one enters the simulation at the next step or query (so
// the fields a script sets right after adding it count); one that is disabled, made inactive
// or destroyed leaves at once.
//
// Each fixed step (World phase 3, after the behaviours' OnFixedUpdate):
//   1 pushes what scripts moved (Transform::hasChanged: static colliders, triggers, kinematic
//     bodies, teleported dynamic bodies, changed scales and fields) and clears the flag;
//   2 steps the simulation by exactly World::time.fixedDeltaTime;
//   3 writes the poses of awake dynamic bodies back to their Transforms (flag left clear);
//   4 delivers trigger exits, trigger enters, then contact enters / stays.
// Physics objects parented under a dynamic body without being part of it (a kinematic body
// riding on it) follow its Transform, and so are pushed into the simulation one step late.
// Events go to every enabled behaviour on the collider's object, and on its Rigidbody's object
// when that is another one; each gets the other collider. Rules:
//   - Triggers see every collider that overlaps them (penetration > 0): static, kinematic,
//     dynamic, character controllers and other triggers (a trigger pair tells both sides).
//     Colliders on the same object or the same Rigidbody never report each other.
//   - An overlap whose collider is disabled or made inactive ends with an exit event (after
//     the next step) to the behaviours still enabled; enabled again, it enters again. An
//     overlap whose collider or object is destroyed (or is marked for destruction) ends
//     silently: no exit event. A scene load drops the exits still waiting.
//   - Contacts: between solid colliders where at least one side has a dynamic body, touching
//     meaning a contact point within 1 cm. Enter on the first step of touching, stay on each
//     later one; sleeping bodies get no stay events (the touch is kept, no new enter on waking).
//     Pairs are followed only while one side has an enabled behaviour to tell (a behaviour
//     enabled in mid-touch starts with an enter).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/World.h"

namespace mp {

class Collider;
class Transform;
namespace detail {
struct PhysicsImpl;
}

struct RaycastHit {
  Collider* collider = nullptr;
  Transform* transform = nullptr;  // the collider's Rigidbody's transform, else the collider's
  vec3 point{0};                   // world (m)
  vec3 normal{0};                  // surface normal at the point, unit
  float distance = 0;              // from the origin along the direction (m)
};

class PhysicsWorld : public System {
 public:
  // How far a sphere cast sweeps (m): it has no length limit of its own.
  static constexpr float kSweepLength = 1e4f;

  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  vec3 gravity() const;
  void SetGravity(vec3 g);  // m/s², default (0, -9.81, 0); wakes every body
  // Whether raycasts and sphere casts report trigger colliders.
  bool queriesHitTriggers = false;

  // Every collider the ray meets within `length` m, nearest first. Skips the IgnoreRaycast
  // layer, and triggers unless queriesHitTriggers. A collider the ray starts inside is not hit.
  std::vector<RaycastHit> RaycastAll(vec3 origin, vec3 direction, float length) const;
  // The same into `out` (its contents replaced): a caller that keeps `out` allocates nothing.
  void RaycastAll(vec3 origin, vec3 direction, float length, std::vector<RaycastHit>& out) const;
  // The nearest of those; fills `hit` when given. False when nothing is hit.
  bool Raycast(vec3 origin, vec3 direction, float length, RaycastHit* hit = nullptr) const;
  // Whether Raycast would hit from any of `origins`: one search of the broadphase for rays
  // side by side (a probe's fan), each ray then tested against what lies near all of them.
  bool RaycastAny(std::span<const vec3> origins, vec3 direction, float length) const;
  // Every collider a sphere of `radius` meets when swept kSweepLength m along `direction`,
  // nearest first, with the same filters. Colliders the sphere overlaps at the start are
  // reported at distance 0, with the normal against the direction and the point at the origin.
  std::vector<RaycastHit> SphereCastAll(vec3 origin, float radius, vec3 direction) const;
  void SphereCastAll(vec3 origin, float radius, vec3 direction,
                     std::vector<RaycastHit>& out) const;  // as RaycastAll's
  // Only the colliders whose object has `tag`, in the same order: the rest are passed over
  // before the sweep measures them, which is most of a sweep's cost in a busy scene.
  void SphereCastAll(vec3 origin, float radius, vec3 direction, std::string_view tag,
                     std::vector<RaycastHit>& out) const;
  // That sweep from each of `origins`, its hits into the `outs` entry of the same index (as
  // the sweeps one by one would give them): one search of the broadphase serves them all.
  void SphereCastAll(std::span<const vec3> origins, float radius, vec3 direction,
                     std::string_view tag, std::span<std::vector<RaycastHit>> outs) const;

  // Counts, for tools and tests: bodies and collision objects in the simulation.
  int bodyCount() const;
  int objectCount() const;
  // Pairs that began touching or overlapping, and colliders and bodies that joined the
  // simulation, since the world was: for benchmarks telling a steady frame from an eventful one.
  uint64_t newcomerCount() const;

  void OnPhysicsStep(float dt) override;
  void OnComponentRemoved(Component& c) override;
  void OnActivityChanged(Component& c, bool active) override;
  void OnSceneUnload() override;

 private:
  friend struct detail::PhysicsImpl;
  std::unique_ptr<detail::PhysicsImpl> impl_;
};

// The current World's physics (throws std::logic_error when it has none).
PhysicsWorld& Physics();

// Registers Rigidbody, the colliders, CharacterController and HingeJoint in Types().
// Safe to call more than once.
void RegisterPhysicsTypes();

}  // namespace mp
