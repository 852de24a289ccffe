#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Types.h"
#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsMemory.h"

namespace mp {
namespace detail {

// The library allocates from the pool from the start (before main, ahead of any world).
const bool g_physicsMemoryPooled = (PoolPhysicsMemory(), true);

PhysicsImpl::PhysicsImpl(World& w, PhysicsWorld& o) : world(w), owner(o) {
  dynamics.setGravity(ToBt(gravity));
  // Sleeping and static objects keep their boxes; whatever this layer moves it updates itself.
  dynamics.setForceUpdateAllAabbs(false);
  // Room for a busy step's events and a query's hits from the start: the kept storage does not
  // grow in the middle of play the first time a few more pairs or hits come along.
  constexpr size_t kEvents = 256, kHits = 64;
  for (auto* list : {&pending, &events, &delivering, &enters}) list->reserve(kEvents);
  overlapHits.reserve(kHits);
  rawHits.reserve(kHits);
  startHits.reserve(kHits);
  queryHits.reserve(kHits);
}

// Joints go first, because a Bullet constraint refers to the bodies it ties together. Each object
// leaves the world before its storage is freed, and each component's state_ is cleared so that
// components outliving this layer hold no dangling pointer.
PhysicsImpl::~PhysicsImpl() {
  for (auto& j : joints) {
    if (j->constraint) dynamics.removeConstraint(j->constraint.get());
    j->joint->state_ = nullptr;
    j->joint->connected_ = false;
  }
  for (auto& s : colliders) {
    RemoveOwnFromWorld(*s);
    s->collider->state_ = nullptr;
  }
  for (auto& b : bodies) {
    // A body still waiting to be placed was not added to Bullet, so there is nothing to take out.
    if (b->inWorld) dynamics.removeRigidBody(b->body.get());
    b->rb->state_ = nullptr;
  }
  joints.clear();
  bodies.clear();
  colliders.clear();
}

// ---------------------------------------------------------------- components come and go

namespace {

// What a component is to the physics, found once per concrete type: every component of a
// scene passes here when the scene comes and goes, and a look-up costs less than the casts.
enum class Kind { Other, Collider, Body, Joint, Behaviour };
Kind KindOf(const Component& c) {
  // By the address of the type's description, which is one per type in one program.
  static std::unordered_map<const std::type_info*, Kind> kinds;
  // try_emplace leaves an existing entry alone, so the casts below run once per type. A type that
  // matches none of them keeps the Other it was inserted with.
  auto [it, fresh] = kinds.try_emplace(&typeid(c), Kind::Other);
  if (fresh) {
    if (dynamic_cast<const Collider*>(&c))
      it->second = Kind::Collider;
    else if (dynamic_cast<const Rigidbody*>(&c))
      it->second = Kind::Body;
    else if (dynamic_cast<const HingeJoint*>(&c))
      it->second = Kind::Joint;
    else if (c.asBehaviour())
      it->second = Kind::Behaviour;
  }
  return it->second;
}

}  // namespace

// state_ doubles as the membership flag: a repeated "active" finds it set and a repeated
// "inactive" finds it null, so either does nothing. For a behaviour the flag is not used; its
// object's listeners are counted afresh.
void PhysicsImpl::OnActivity(Component& c, bool active) {
  switch (KindOf(c)) {
    case Kind::Collider: {
      auto& collider = static_cast<Collider&>(c);
      if (active && !collider.state_) AddCollider(collider);
      if (!active && collider.state_) RemoveCollider(*collider.state_);
      break;
    }
    case Kind::Body: {
      auto& rb = static_cast<Rigidbody&>(c);
      if (active && !rb.state_) AddBody(rb);
      if (!active && rb.state_) RemoveBody(*rb.state_);
      break;
    }
    case Kind::Joint: {
      auto& joint = static_cast<HingeJoint&>(c);
      if (active && !joint.state_) AddJoint(joint);
      if (!active && joint.state_) RemoveJoint(*joint.state_);
      break;
    }
    case Kind::Behaviour:
      UpdateListensOn(c.gameObject());
      break;
    case Kind::Other:
      break;
  }
}

// Builds the record and shape but no collision object; that waits for Rehome. The record sits
// behind a unique_ptr, so the raw pointers to it stay valid when the colliders vector grows.
void PhysicsImpl::AddCollider(Collider& c) {
  auto owned = std::make_unique<ColliderState>();
  ColliderState& s = *owned;
  s.impl = this;
  s.id = nextId++;
  s.collider = &c;
  s.transform = &c.transform();
  s.character = dynamic_cast<CharacterController*>(&c) != nullptr;
  s.trigger = !s.character && c.isTrigger;
  s.geometry = c.geometry();
  s.scale = s.transform->lossyScale();
  s.shape = MakeShape(s.geometry, s.scale);
  // Lets a hit or contact on this shape be traced back to its collider, even when the shape is one
  // child of a body's compound.
  s.shape->setUserPointer(&s);
  // Must be read before the push: with three colliders stored, the new one gets slot 3, its own
  // index.
  s.slot = colliders.size();
  colliders.push_back(std::move(owned));
  c.state_ = &s;
  fresh.push_back(&s);  // enters the simulation at the next step or query
}

// The order matters: ending pairs needs the collider's handle, and Unhome needs the record alive,
// so SwapRemove, which gives the record up, comes last. Erasing it from the fresh list keeps
// RefreshFresh from visiting a freed collider.
void PhysicsImpl::RemoveCollider(ColliderState& s) {
  Collider& c = *s.collider;
  EndPairs(s, c.isDestroyed() || c.gameObject().isDestroyed());
  std::erase(fresh, &s);
  if (s.listens) --listening;
  Unhome(s);
  c.state_ = nullptr;
  SwapRemove(colliders, s);
}

// New components enter here, once their fields are set, so building an object costs no
// churn: bodies first take their settings, then colliders find their homes, then the bodies
// enter the simulation with their whole shape.
void PhysicsImpl::RefreshFresh() {
  if (fresh.empty() && freshBodies.empty()) return;
  newcomers += fresh.size() + freshBodies.size();
  std::vector<BodyState*> newBodies;
  newBodies.swap(freshBodies);
  std::vector<ColliderState*> newColliders;
  newColliders.swap(fresh);
  for (BodyState* b : newBodies) RefreshSettings(*b);
  for (ColliderState* s : newColliders) {
    RefreshFields(*s);
    Rehome(*s, NearestBody(*s));
  }
  for (BodyState* b : newBodies) PlaceNewBody(*b);
  // Room in the step's storage for what there is now (StepRoom.h).
  solver.Ready(int(colliders.size()), int(bodies.size()), int(joints.size()));
  dispatcher.Ready(int(colliders.size()));
  ReadyPhysicsMemory();
}

// No constraint is made here, which is why RemoveJoint and the destructor test for one.
void PhysicsImpl::AddJoint(HingeJoint& j) {
  auto owned = std::make_unique<JointState>();
  owned->joint = &j;
  owned->slot = joints.size();
  j.state_ = owned.get();
  joints.push_back(std::move(owned));
}

void PhysicsImpl::RemoveJoint(JointState& j) {
  if (j.constraint) dynamics.removeConstraint(j.constraint.get());
  j.joint->state_ = nullptr;
  j.joint->connected_ = false;
  SwapRemove(joints, j);
}

// ---------------------------------------------------------------- where a collider lives

BodyState* PhysicsImpl::NearestBody(const ColliderState& s) const {
  if (s.character) return nullptr;
  // Starts at the collider's own object, so a body there wins over one on a parent. A Rigidbody
  // without state, or one that is dying, is passed over and the search goes on upwards.
  for (Transform* t = s.transform; t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->state_ && !rb->state_->dying)
        return rb->state_;
  return nullptr;
}

// Moves a collider to the given body, or to its own object when body is null. Calling it with the
// current home changes nothing but the listener flag.
void PhysicsImpl::Rehome(ColliderState& s, BodyState* body) {
  if (s.trigger) {
    // A trigger is always its own object; a body only carries it along.
    if (!s.object) MakeOwnObject(s);
    if (s.body != body) {
      if (s.body) EraseValue(s.body->triggers, &s);
      s.body = body;
      if (body) body->triggers.push_back(&s);
    }
  } else if (s.body != body || (!body && !s.object)) {
    // Also reached by a new collider without a body: its body is already null, but it has no
    // object yet. Unhome first undoes the old home, so a solid never sits in a body's shape and in
    // its own object at once.
    Unhome(s);
    s.body = body;
    if (body) {
      body->solids.push_back(&s);
      RebuildBodyShape(*body);
    } else {
      MakeOwnObject(s);
    }
  }
  UpdateListens(s);
}

void PhysicsImpl::Unhome(ColliderState& s) {
  if (BodyState* b = s.body) {
    s.body = nullptr;
    if (s.trigger) {
      EraseValue(b->triggers, &s);
    } else {
      EraseValue(b->solids, &s);
      s.child = -1;
      // A dying body needs no new shape, so removing its colliders skips the rebuild.
      if (!b->dying) RebuildBodyShape(*b);
    }
  }
  if (s.object) RemoveOwnObject(s);
}

void PhysicsImpl::MakeOwnObject(ColliderState& s) {
  if (s.character) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shape.get());
    auto body = std::make_unique<btRigidBody>(info);
    body->setCollisionFlags((body->getCollisionFlags() & ~kSolidFlags) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
    // Nothing in the simulation wakes a body moved by script, so it is kept from falling asleep.
    body->forceActivationState(DISABLE_DEACTIVATION);
    s.object = std::move(body);
  } else {
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    if (s.trigger) {
      s.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
    } else {
      s.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
      // Bullet refreshes the boxes of active objects even with the forced update off. Marking a
      // static object asleep is what spares it that work each step.
      s.object->forceActivationState(ISLAND_SLEEPING);
    }
  }
  s.object->setUserPointer(&s);
  // The user pointer is untyped; this index tells readers that it holds a ColliderState.
  s.object->setUserIndex(kOwnerCollider);
  s.moving = false;
  PlaceOwnObject(s);
}

void PhysicsImpl::RemoveOwnObject(ColliderState& s) {
  RemoveOwnFromWorld(s);
  s.object.reset();
}

void PhysicsImpl::AddOwnToWorld(ColliderState& s) {
  if (s.inWorld || !s.object) return;
  // Bullet pairs two objects only if each one's mask holds the other's group. Static objects and
  // characters therefore meet only the dynamic group, and a trigger's mask of 0 gives it no pairs,
  // so its overlaps cannot come from the step's contacts. Rays and sweeps still reach triggers,
  // since their callbacks replace this test with their own.
  if (s.character)
    dynamics.addRigidBody(btRigidBody::upcast(s.object.get()), kStaticGroup, kDynamicGroup);
  else if (s.trigger)
    dynamics.addCollisionObject(s.object.get(), kTriggerGroup, 0);
  else
    dynamics.addCollisionObject(s.object.get(), kStaticGroup, kDynamicGroup);
  s.inWorld = true;
}

void PhysicsImpl::RemoveOwnFromWorld(ColliderState& s) {
  // Makes the call harmless for a collider that is part of a body and has no object, as in the
  // destructor's loop.
  if (!s.inWorld) return;
  if (s.character)
    dynamics.removeRigidBody(btRigidBody::upcast(s.object.get()));
  else
    dynamics.removeCollisionObject(s.object.get());
  s.inWorld = false;
}

// A new shape for a changed scale or geometry; the old one lives until nothing points at it.
void PhysicsImpl::Reshape(ColliderState& s) {
  s.geometry = s.collider->geometry();
  s.scale = s.transform->lossyScale();
  // Holds the old shape to the end of the function, because the object or the body's compound
  // points at it until the lines below replace it.
  std::unique_ptr<btCollisionShape> old = std::move(s.shape);
  s.shape = MakeShape(s.geometry, s.scale);
  s.shape->setUserPointer(&s);
  if (s.object) {
    // The object leaves the world before its shape changes, so Bullet keeps no box or cached pair
    // computed from the old one.
    RemoveOwnFromWorld(s);
    s.object->setCollisionShape(s.shape.get());
    PlaceOwnObject(s);
  } else if (s.body) {
    RebuildBodyShape(*s.body);
  }
}

// Overlaps of a collider that leaves: an exit for each unless it is being destroyed.
void PhysicsImpl::EndPairs(ColliderState& s, bool silent) {
  for (auto it = overlaps.begin(); it != overlaps.end();) {
    Pair& p = it->second;
    if (p.a != &s && p.b != &s) {
      ++it;
      continue;
    }
    // The event carries handles, not pointers, because it is delivered later, when either collider
    // may be gone.
    if (!silent)
      pending.push_back(
          {Event::TriggerExit, p.a->collider->handle(), p.b->collider->handle(), {}, {}, {}});
    it = overlaps.erase(it);
  }
  // Contacts are dropped without an event, unlike trigger overlaps.
  std::erase_if(contacts, [&](const auto& kv) { return kv.second.a == &s || kv.second.b == &s; });
}

namespace {
bool HasListener(const GameObject& go) {
  for (auto& c : go.components())
    if (const Behaviour* b = c->asBehaviour(); b && b->isActiveAndEnabled()) return true;
  return false;
}
}  // namespace

// Contacts are tracked only for pairs someone would hear: junk without scripts costs nothing.
void PhysicsImpl::UpdateListens(ColliderState& s) {
  bool now =
      HasListener(s.collider->gameObject()) || (s.body && HasListener(s.body->rb->gameObject()));
  // listening is the number of colliders whose flag is set, so it moves only when the flag flips;
  // RemoveCollider takes its share back.
  if (now != s.listens) listening += now ? 1 : -1;
  s.listens = now;
}

void PhysicsImpl::UpdateListensOn(GameObject& go) {
  for (auto& c : go.components()) {
    Kind kind = KindOf(*c);
    if (kind == Kind::Collider) {
      if (auto& collider = static_cast<Collider&>(*c); collider.state_)
        UpdateListens(*collider.state_);
    } else if (kind == Kind::Body) {
      if (auto& rb = static_cast<Rigidbody&>(*c); rb.state_) {
        // A behaviour on the body's object hears for all its colliders, including those on child
        // objects, so each needs a new look. One on this same object is updated twice, which does
        // no harm.
        for (ColliderState* s : rb.state_->solids) UpdateListens(*s);
        for (ColliderState* s : rb.state_->triggers) UpdateListens(*s);
      }
    }
  }
}

}  // namespace detail

// ---------------------------------------------------------------- PhysicsWorld

namespace {
void AdoptTree(detail::PhysicsImpl& impl, GameObject& go) {
  for (size_t i = 0; i < go.components().size(); ++i) {
    Component& c = *go.components()[i];
    if (c.isCreated() && c.isActiveAndEnabled()) impl.OnActivity(c, true);
  }
  for (Transform* child : go.transform().children()) AdoptTree(impl, child->gameObject());
}
}  // namespace

PhysicsWorld::PhysicsWorld(World& world)
    : impl_(std::make_unique<detail::PhysicsImpl>(world, *this)) {
  // Objects made before the system was installed join now.
  for (Transform* root : world.roots()) AdoptTree(*impl_, root->gameObject());
}

// Defined here because destroying the unique_ptr needs the full PhysicsImpl, which the header only
// declares.
PhysicsWorld::~PhysicsWorld() = default;

vec3 PhysicsWorld::gravity() const {
  return impl_->gravity;
}

void PhysicsWorld::SetGravity(vec3 g) {
  if (!detail::IsFinite(g)) return;
  impl_->gravity = g;
  impl_->dynamics.setGravity(detail::ToBt(g));
  // Bullet's world hands new gravity only to bodies that are awake, so each one is set here as
  // well. Bodies with gravity switched off are left as they are.
  for (auto& b : impl_->bodies) {
    if (!b->dynamic() || !b->settings.gravity) continue;
    b->body->setGravity(detail::ToBt(g));
    // Without this a sleeping body would stay at rest under the new gravity until something
    // touched it.
    b->body->activate();
  }
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(vec3 origin, vec3 direction, float length) const {
  std::vector<RaycastHit> out;
  impl_->RaycastAll(origin, direction, length, out);
  return out;
}

void PhysicsWorld::RaycastAll(vec3 origin, vec3 direction, float length,
                              std::vector<RaycastHit>& out) const {
  impl_->RaycastAll(origin, direction, length, out);
}

bool PhysicsWorld::Raycast(vec3 origin, vec3 direction, float length, RaycastHit* hit) const {
  // Shared scratch storage, overwritten by each call. All hits are gathered rather than just the
  // closest, because the layer filter runs after Bullet's test and could reject the closest; the
  // sorted list then has the nearest in front.
  std::vector<RaycastHit>& hits = impl_->queryHits;
  impl_->RaycastAll(origin, direction, length, hits);
  if (hits.empty()) return false;
  if (hit) *hit = hits.front();
  return true;
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(vec3 origin, float radius,
                                                    vec3 direction) const {
  std::vector<RaycastHit> out;
  impl_->SphereCastAll(origin, radius, direction, out);
  return out;
}

void PhysicsWorld::SphereCastAll(vec3 origin, float radius, vec3 direction,
                                 std::vector<RaycastHit>& out) const {
  impl_->SphereCastAll(origin, radius, direction, out);
}

int PhysicsWorld::bodyCount() const {
  impl_->RefreshFresh();
  int n = 0;
  for (auto& b : impl_->bodies) n += b->inWorld ? 1 : 0;
  return n;
}

// Unlike the two counts around it, this does not admit waiting components, so they are missing
// from the total until the next step or query.
uint64_t PhysicsWorld::newcomerCount() const {
  return impl_->newcomers;
}

int PhysicsWorld::objectCount() const {
  impl_->RefreshFresh();
  return impl_->dynamics.getNumCollisionObjects();
}

void PhysicsWorld::OnPhysicsStep(float dt) {
  detail::PhysicsImpl& p = *impl_;
  p.SyncBeforeStep(dt);
  // With 0 substeps Bullet takes dt itself as the step. Its default would use steps of 1/60 s: a
  // dt of 0.02 would simulate 0.0167 and carry 0.0033 over.
  p.dynamics.stepSimulation(dt, 0);  // exactly one step of dt
  p.WriteBack();
  p.FindOverlaps();
  p.FindContacts();
  // Comes last so that handlers see the poses already written back, and whatever they change
  // cannot upset the pair searches of this step.
  p.Deliver();
}

void PhysicsWorld::OnComponentRemoved(Component& c) {
  // A removal is handled as going inactive; if the component was already disabled, its state_ is
  // null and nothing happens.
  impl_->OnActivity(c, false);
}

void PhysicsWorld::OnActivityChanged(Component& c, bool active) {
  impl_->OnActivity(c, active);
}

void PhysicsWorld::OnSceneUnload() {
  impl_->pending.clear();
}

PhysicsWorld& Physics() {
  // A missing current World and a World without this system end in the same exception.
  PhysicsWorld* p = World::HasCurrent() ? World::Current().GetSystem<PhysicsWorld>() : nullptr;
  if (!p) throw std::logic_error("physics: the World has no PhysicsWorld");
  return *p;
}

// A new collider class needs its own line here, but no change in KindOf, which recognises it by
// its Collider base.
void RegisterPhysicsTypes() {
  TypeRegistry& t = Types();
  t.Add<Rigidbody>("Rigidbody");
  t.Add<BoxCollider>("BoxCollider");
  t.Add<SphereCollider>("SphereCollider");
  t.Add<CapsuleCollider>("CapsuleCollider");
  t.Add<CylinderCollider>("CylinderCollider");
  t.Add<CharacterController>("CharacterController");
  t.Add<HingeJoint>("HingeJoint");
}

}  // namespace mp
