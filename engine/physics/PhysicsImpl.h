// PhysicsImpl: the Bullet side of the PhysicsWorld. Private to engine/physics/*.cpp: no public
// header includes it, so game code never sees a Bullet type. The PhysicsImpl owns every Bullet
// object; components point at their state here and the state points back at them.
//
// Mapping: a collider attached to a Rigidbody is a child shape of that body (the body's shape
// is the collider's own shape when it is the only one, on the body's object, uncentred; else a
// compound). Every other collider (static solid, trigger, character) is its own Bullet object.
// Triggers never enter broadphase pairs (mask 0); each step they ask contactTest who overlaps.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/RecyclingAllocator.h"
#include "engine/physics/StepRoom.h"
#include "engine/physics/physics.h"

namespace mp::detail {

inline btVector3 ToBt(vec3 v) {
  return {v.x, v.y, v.z};
}
inline vec3 ToVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline quat ToQuat(const btQuaternion& q) {
  return quat(q.w(), q.x(), q.y(), q.z());
}
bool IsFinite(vec3 v);
// Logs "physics: NAME was given a non-finite WHAT; ignored" the first time `bit` is set in
// `logged`: a script that keeps feeding NaN fills no log.
void RefuseNonFinite(const Component& c, unsigned& logged, unsigned bit, const char* what);
enum NonFiniteInput : unsigned {
  kVelocityInput = 1,
  kAngularVelocityInput = 2,
  kForceInput = 4,
  kTorqueInput = 8,
  kMoveInput = 16,
};
bool IsFinite(const btTransform& t);

// Collision groups. Dynamic bodies meet everything solid; static colliders, kinematic bodies
// and characters meet only dynamic bodies; triggers meet nothing in the broadphase.
constexpr int kDynamicGroup = 1;
constexpr int kStaticGroup = 2;
constexpr int kTriggerGroup = 64;
constexpr int kSolidFlags =
    btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
// btCollisionObject::getUserIndex() says what getUserPointer() is.
constexpr int kOwnerCollider = 1;  // ColliderState
constexpr int kOwnerBody = 2;      // BodyState

struct BodyState;

struct PhysicsImpl;

struct ColliderState {
  PhysicsImpl* impl = nullptr;
  uint32_t id = 0;  // never reused: names pairs
  Collider* collider = nullptr;
  Transform* transform = nullptr;
  bool character = false;
  bool trigger = false;                       // as built
  ColliderGeometry geometry;                  // as built
  vec3 scale{1};                              // the lossy scale the shape was built for
  std::unique_ptr<btCollisionShape> shape;    // user pointer: this state
  std::unique_ptr<btCollisionObject> object;  // own object; null for a body's solid
  BodyState* body = nullptr;                  // the Rigidbody it moves with
  int child = -1;                             // index in body->solids
  bool inWorld = false;                       // own object added to the simulation
  bool moving = false;                        // a static collider scripts have moved
  bool listens = false;                       // an enabled behaviour would hear its contacts
  size_t slot = 0;                            // index in PhysicsImpl::colliders
};

struct BodySettings {
  float mass = 1;
  bool kinematic = false;
  bool gravity = true;
  float drag = 0;
  float angularDrag = 0;
  bool freeze = false;
  float dt = 0;  // the step the damping was converted for
  bool operator==(const BodySettings&) const = default;
};

struct BodyState {
  PhysicsImpl* impl = nullptr;
  Rigidbody* rb = nullptr;
  Transform* transform = nullptr;
  std::unique_ptr<btRigidBody> body;          // user pointer: this state
  std::unique_ptr<btCompoundShape> compound;  // used when the body has several shapes
  std::unique_ptr<btCompoundShape> empty;     // used when it has none
  std::vector<ColliderState*> solids;         // compound child i is solids[i]
  std::vector<ColliderState*> triggers;       // own objects that follow the body
  BodySettings settings;
  bool inWorld = false;
  bool dying = false;  // being removed: colliders look past it
  bool hasTarget = false;
  vec3 target{0};       // MovePosition
  vec3 preVelocity{0};  // linear velocity before the current step
  size_t slot = 0;
  bool dynamic() const { return !settings.kinematic; }
};

struct JointState {
  HingeJoint* joint = nullptr;
  std::unique_ptr<btHingeConstraint> constraint;
  BodyState* a = nullptr;
  BodyState* b = nullptr;
  // the fields the constraint was made from
  Handle connected;
  vec3 anchor{0}, axis{0};
  bool useLimits = false;
  float min = 0, max = 0;
  size_t slot = 0;
};

struct Event {
  enum Kind { TriggerExit, TriggerEnter, ContactEnter, ContactStay } kind;
  Handle a, b;          // colliders
  vec3 point{0};        // contacts
  vec3 normal{0};       // for a: from b towards a
  vec3 relVelocity{0};  // for a: b's velocity minus a's
};

// One hit as Bullet reports it to a query, before it is filtered and turned into a RaycastHit.
struct RawHit {
  const btCollisionObject* object;
  int child;  // compound child, or -1
  float fraction;
  btVector3 point;
  btVector3 normal;
};

struct Pair {
  ColliderState* a;
  ColliderState* b;
  uint64_t step;
};

struct PhysicsImpl {
  PhysicsImpl(World& world, PhysicsWorld& owner);
  ~PhysicsImpl();

  World& world;
  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  ReadiedDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  ReadiedSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  vec3 gravity{0, -9.81f, 0};

  std::vector<std::unique_ptr<ColliderState>> colliders;
  std::vector<std::unique_ptr<BodyState>> bodies;
  std::vector<std::unique_ptr<JointState>> joints;
  // Pairs come and go every step: their nodes are recycled, so a steady step allocates nothing.
  using PairMap = std::unordered_map<uint64_t, Pair, std::hash<uint64_t>, std::equal_to<>,
                                     RecyclingAllocator<std::pair<const uint64_t, Pair>>>;
  PairMap overlaps;            // trigger pairs, by PairKey
  PairMap contacts;            // touching solid pairs
  std::vector<Event> pending;  // exits from colliders that left
  std::vector<Event> events;   // this step's, in delivery order
  // Storage kept from step to step, so that a steady step allocates nothing: the events
  // being delivered, a step's trigger entries, one trigger's overlaps.
  std::vector<Event> delivering, enters;
  std::vector<ColliderState*> overlapHits;
  // Queries' storage, likewise: Bullet's raw hits, a sphere's starting overlaps, the hits
  // of Raycast (only the nearest is handed out).
  std::vector<RawHit> rawHits;
  std::vector<ColliderState*> startHits;
  std::vector<RaycastHit> queryHits;
  bool inDelivery = false;
  std::vector<Transform*> synced;         // hasChanged flags to clear
  std::vector<ColliderState*> fresh;      // added since the last step
  std::vector<BodyState*> freshBodies;    // likewise
  std::unordered_set<uint64_t> warned;    // objects logged for a non-finite position
  std::unordered_set<uint64_t> runaways;  // objects logged for a non-finite result
  std::unordered_set<uint64_t> badMass;   // objects logged for a non-finite mass
  uint64_t step = 0;
  uint64_t newcomers = 0;  // see PhysicsWorld::newcomerCount
  uint32_t nextId = 1;
  int listening = 0;  // colliders with listens set: none, and contacts cost nothing

  // lifecycle (PhysicsWorld.cpp, bodies in Bodies.cpp)
  void OnActivity(Component& c, bool active);
  void AddCollider(Collider& c);
  void RemoveCollider(ColliderState& s);
  void AddBody(Rigidbody& rb);
  void RemoveBody(BodyState& b);
  void AddJoint(HingeJoint& j);
  void RemoveJoint(JointState& j);
  BodyState* NearestBody(const ColliderState& s) const;
  void Rehome(ColliderState& s, BodyState* body);
  void Unhome(ColliderState& s);
  void MakeOwnObject(ColliderState& s);
  void RemoveOwnObject(ColliderState& s);
  void AddOwnToWorld(ColliderState& s);
  void RemoveOwnFromWorld(ColliderState& s);
  void Reshape(ColliderState& s);
  void RebuildBodyShape(BodyState& b);
  void ApplySettings(BodyState& b, const BodySettings& next, bool force);
  void ApplyMassAndFlags(BodyState& b);
  // Applies field changes made since the last step (Rigidbody calls do this first).
  void RefreshSettings(BodyState& b);
  void AddBodyToWorld(BodyState& b);
  void RemoveBodyFromWorld(BodyState& b);
  void EndPairs(ColliderState& s, bool silent);
  void UpdateListens(ColliderState& s);
  void UpdateListensOn(GameObject& go);

  // sync (Sync.cpp)
  void SyncBeforeStep(float dt);
  void SyncBody(BodyState& b, float dt);
  void SyncCollider(ColliderState& s);
  void WriteBack();
  bool PlaceOwnObject(ColliderState& s);  // false when the pose is not finite
  bool PlaceBody(BodyState& b, vec3 position, quat rotation, bool teleport);
  void UpdateChildPose(ColliderState& s);
  void SyncJoint(JointState& j);
  void DropJoints(const BodyState& b);
  void WarnNonFinite(const GameObject& go);
  // A dynamic body whose step ended non-finite is put back at rest; true when it was.
  bool RecoverRunaway(BodyState& b);
  // Components added since the last step enter the simulation here, with the fields the
  // script gave them right after adding them; steps, queries and moves call it first.
  void RefreshFresh();
  void PlaceNewBody(BodyState& b);
  void RefreshFields(ColliderState& s);
  btTransform ColliderPose(const ColliderState& s) const;
  btTransform BodyPose(const BodyState& b) const;
  BodySettings ReadSettings(const Rigidbody& rb, float dt) const;

  // events (Events.cpp)
  void FindOverlaps();
  void FindContacts();
  void Deliver();
  ColliderState* StateOf(const btCollisionObject* object, int child) const;
  vec3 VelocityOf(const ColliderState& s) const;
  bool IsAwake(const ColliderState& s) const;

  // queries (Queries.cpp): the results replace `out`'s contents
  void RaycastAll(vec3 origin, vec3 direction, float length, std::vector<RaycastHit>& out);
  void SphereCastAll(vec3 origin, float radius, vec3 direction, std::vector<RaycastHit>& out);
  RaycastHit MakeHit(const ColliderState& s, vec3 point, vec3 normal, float distance) const;
  bool Reports(const ColliderState& s) const;

  // character controller (CharacterController.cpp)
  void MoveCharacter(ColliderState& s, vec3 displacement);
};

// Removes `item` from the list that owns it, by its slot; the last item takes the slot.
template <class T>
void SwapRemove(std::vector<std::unique_ptr<T>>& list, T& item) {
  size_t slot = item.slot;
  std::swap(list[slot], list.back());
  list[slot]->slot = slot;
  list.pop_back();
}

template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// Shapes (Shapes.cpp)
std::unique_ptr<btCollisionShape> MakeShape(const ColliderGeometry& g, vec3 scale);
// The collider's Bullet pose: center and rotation (characters stay upright).
btTransform ShapePose(const ColliderState& s);
uint64_t PairKey(uint32_t a, uint32_t b);

}  // namespace mp::detail
