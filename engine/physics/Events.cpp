// Trigger and contact events: found after each step, delivered in one pass.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsImpl.h"

namespace mp::detail {
namespace {
// Solid colliders touch when a contact point is within this distance (m).
constexpr float kTouchDistance = 0.01f;

// Every collider overlapping one object, each reported once.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  bool includeTriggers;
  std::vector<ColliderState*>& hits;  // cleared here; the caller's storage

  OverlapCallback(const btCollisionObject* object, bool triggers,
                  std::vector<ColliderState*>& found)
      : self(object), includeTriggers(triggers), hits(found) {
    hits.clear();
  }

  // Replaces Bullet's group and mask test, which would reject triggers because their mask is 0.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == self) return false;
    return includeTriggers || !(proxy->m_collisionFilterGroup & kTriggerGroup);
  }

  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    // Bullet also reports points that are close but still apart; only a distance of zero or less
    // is an overlap.
    if (point.getDistance() > 0) return 0;
    const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
    // A compound's child reports its own shape, whose user pointer is its collider.
    auto* s = static_cast<ColliderState*>(other->getCollisionShape()->getUserPointer());
    // One pair can yield several contact points, so repeats are dropped here.
    if (s && std::find(hits.begin(), hits.end(), s) == hits.end()) hits.push_back(s);
    return 0;
  }
};

bool IsAwakeDynamic(const btCollisionObject* o) {
  return !o->isStaticOrKinematicObject() && o->getActivationState() != ISLAND_SLEEPING;
}

// Whether any collider of the object has a behaviour to tell (cheap: no lookups).
bool Listens(const btCollisionObject* o) {
  if (o->getUserIndex() == kOwnerCollider)
    return static_cast<const ColliderState*>(o->getUserPointer())->listens;
  if (o->getUserIndex() != kOwnerBody) return false;
  for (const ColliderState* s : static_cast<const BodyState*>(o->getUserPointer())->solids)
    if (s->listens) return true;
  return false;
}

bool Live(const Collider* c) {
  return c && !c->isDestroyed() && !c->gameObject().isDestroyed();
}

template <class F>
void NotifyObject(GameObject& go, F&& f) {
  auto& components = go.components();  // hooks may add or remove components
  // Indexed, with the size read again each time, because a hook that adds a component may
  // reallocate the list.
  for (size_t i = 0; i < components.size(); ++i) {
    Behaviour* b = components[i]->asBehaviour();
    if (b && b->isCreated() && b->isActiveAndEnabled()) f(*b);
  }
}

// The collider's object, then its Rigidbody's object when that is another one.
template <class F>
void Notify(Collider& c, F&& f) {
  // Both objects are looked up before any hook runs, since a hook may detach the collider from its
  // body.
  GameObject& go = c.gameObject();
  Rigidbody* rb = c.attachedRigidbody();
  GameObject* bodyObject = rb ? &rb->gameObject() : nullptr;
  NotifyObject(go, f);
  if (bodyObject && bodyObject != &go && !bodyObject->isDestroyed()) NotifyObject(*bodyObject, f);
}

Contact MakeContact(Collider& other, vec3 point, vec3 normal, vec3 relVelocity) {
  Contact c;
  c.collider = &other;
  c.gameObject = &other.gameObject();
  c.tag = other.gameObject().tag;
  c.point = point;
  c.normal = normal;
  c.relativeVelocity = relVelocity;
  return c;
}
}  // namespace

// Maps a Bullet object and child index to a collider. Null means an object with no known owner or
// a body without solids.
ColliderState* PhysicsImpl::StateOf(const btCollisionObject* object, int child) const {
  if (!object) return nullptr;
  if (object->getUserIndex() == kOwnerCollider)
    return static_cast<ColliderState*>(object->getUserPointer());
  if (object->getUserIndex() != kOwnerBody) return nullptr;
  auto* b = static_cast<BodyState*>(object->getUserPointer());
  if (b->solids.empty()) return nullptr;
  // An old compound can outlive a return to a single shape, so the child index counts only while
  // the body is using it. Otherwise, and for an index out of range, the first solid answers.
  bool compound = b->compound && b->body->getCollisionShape() == b->compound.get();
  if (compound && child >= 0 && child < int(b->solids.size())) return b->solids[child];
  return b->solids[0];
}

// A static or kinematic collider counts as not awake, so a box asleep on a floor makes a pair with
// no awake side.
bool PhysicsImpl::IsAwake(const ColliderState& s) const {
  const btCollisionObject* o = s.body ? s.body->body.get() : s.object.get();
  return o && IsAwakeDynamic(o);
}

// By the time contacts are read, the solver has already changed a dynamic body's velocity, so the
// one saved before the step is used. A plain collision object has no velocity and gives zero.
vec3 PhysicsImpl::VelocityOf(const ColliderState& s) const {
  if (s.body)
    return s.body->dynamic() ? s.body->preVelocity : ToVec(s.body->body->getLinearVelocity());
  if (const btRigidBody* rb = btRigidBody::upcast(s.object.get()))
    return ToVec(rb->getLinearVelocity());
  return vec3(0);
}

// Tests each trigger against the world and compares the result with the stored pairs. It advances
// the step counter that FindContacts also stamps with, so it has to run first in a step. Exits are
// queued before enters.
void PhysicsImpl::FindOverlaps() {
  ++step;
  events.insert(events.end(), pending.begin(), pending.end());
  pending.clear();
  enters.clear();
  for (auto& owned : colliders) {
    ColliderState& t = *owned;
    if (!t.trigger || !t.inWorld) continue;
    OverlapCallback found(t.object.get(), true, overlapHits);
    dynamics.contactTest(t.object.get(), found);
    for (ColliderState* o : found.hits) {
      // Skips the trigger itself, colliders on the same object and colliders moving with the same
      // body.
      if (o == &t || !o->collider) continue;
      if (&o->collider->gameObject() == &t.collider->gameObject()) continue;
      if (o->body && o->body == t.body) continue;
      // A new key inserts the pair and queues an enter; a known key only has its stamp renewed.
      auto [it, fresh] = overlaps.try_emplace(PairKey(t.id, o->id), Pair{&t, o, step});
      newcomers += fresh;
      if (fresh)
        enters.push_back(
            {Event::TriggerEnter, t.collider->handle(), o->collider->handle(), {}, {}, {}});
      else
        it->second.step = step;
    }
  }
  // Pairs not stamped in this step have ended. One last seen in step 7 and not found in step 8
  // still holds 7, so it gets an exit and is erased.
  for (auto it = overlaps.begin(); it != overlaps.end();) {
    Pair& p = it->second;
    if (p.step == step) {
      ++it;
      continue;
    }
    events.push_back(
        {Event::TriggerExit, p.a->collider->handle(), p.b->collider->handle(), {}, {}, {}});
    it = overlaps.erase(it);
  }
  events.insert(events.end(), enters.begin(), enters.end());
}

void PhysicsImpl::FindContacts() {
  // With nobody listening there may still be stored pairs to drop, so both must be empty to leave
  // early.
  if (listening == 0 && contacts.empty()) return;
  int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Resting pairs of sleeping bodies keep their touch without a stay event.
    if (!IsAwakeDynamic(o0) && !IsAwakeDynamic(o1)) continue;
    if (!Listens(o0) && !Listens(o1)) continue;
    // Picks the deepest point within the touch distance. With distances 0.02, 0.005 and -0.003 the
    // first is too far and the third wins; if none qualifies, the pair is not touching.
    int best = -1;
    float depth = kTouchDistance;
    for (int k = 0; k < points; ++k) {
      float d = m->getContactPoint(k).getDistance();
      if (d <= depth) {
        depth = d;
        best = k;
      }
    }
    if (best < 0) continue;
    const btManifoldPoint& pt = m->getContactPoint(best);
    ColliderState* a = StateOf(o0, pt.m_index0);
    ColliderState* b = StateOf(o1, pt.m_index1);
    // Listens looked at whole bodies; now that the exact colliders are known, at least one of
    // these two must listen.
    if (!a || !b || a == b || a->trigger || b->trigger || !(a->listens || b->listens)) continue;
    auto [it, fresh] = contacts.try_emplace(PairKey(a->id, b->id), Pair{a, b, step});
    if (!fresh) {
      // Only the first manifold of a pair makes an event in a step.
      if (it->second.step == step) continue;  // another manifold of the same pair
      it->second.step = step;
    }
    newcomers += fresh;
    // Bullet's normal points from body 1 towards body 0, i.e. from b towards a; the point is
    // halfway between the two surfaces, whichever body Bullet lists first.
    vec3 point = 0.5f * (ToVec(pt.getPositionWorldOnA()) + ToVec(pt.getPositionWorldOnB()));
    events.push_back({fresh ? Event::ContactEnter : Event::ContactStay, a->collider->handle(),
                      b->collider->handle(), point, ToVec(pt.m_normalWorldOnB),
                      VelocityOf(*b) - VelocityOf(*a)});
  }
  // A pair that lost contact is dropped without an event once either side is awake, and touching
  // again later counts as a new enter. Pairs with no awake side are kept, because they were
  // skipped above.
  for (auto it = contacts.begin(); it != contacts.end();) {
    Pair& p = it->second;
    if (p.step != step && (IsAwake(*p.a) || IsAwake(*p.b))) {
      it = contacts.erase(it);
      continue;
    }
    p.step = step;
    ++it;
  }
}

// Hands the queued events to the behaviours on both sides. Hooks run game code that may destroy
// colliders, queue events or deliver again, so the batch is detached from events first.
void PhysicsImpl::Deliver() {
  // The batch's storage is kept for the next step (a local one if delivery nests).
  std::vector<Event> local;
  std::vector<Event>& batch = inDelivery ? local : delivering;
  const bool outer = !inDelivery;
  inDelivery = true;
  batch.clear();
  batch.swap(events);
  // Clears the batch and, for the outermost call, the delivery flag, even when a hook throws.
  struct Done {
    bool& flag;
    bool outer;
    std::vector<Event>& batch;
    ~Done() {
      batch.clear();
      if (outer) flag = false;
    }
  } done{inDelivery, outer, batch};
  for (const Event& e : batch) {
    // Events hold handles, so a collider destroyed by an earlier hook is caught by the lookup and
    // Live rather than through a stale pointer.
    auto get = [](Handle h) { return static_cast<Collider*>(Handles().Get(h)); };
    Collider* a = get(e.a);
    Collider* b = get(e.b);
    if (!Live(a) || !Live(b)) continue;
    switch (e.kind) {
      case Event::TriggerEnter:
        Notify(*a, [&](Behaviour& x) { x.OnTriggerEnter(*b); });
        // The first side's hooks may have destroyed either collider, so both are checked again.
        if (Live(a) && Live(b)) Notify(*b, [&](Behaviour& x) { x.OnTriggerEnter(*a); });
        break;
      case Event::TriggerExit:
        Notify(*a, [&](Behaviour& x) { x.OnTriggerExit(*b); });
        if (Live(a) && Live(b)) Notify(*b, [&](Behaviour& x) { x.OnTriggerExit(*a); });
        break;
      case Event::ContactEnter:
      case Event::ContactStay: {
        bool enter = e.kind == Event::ContactEnter;
        Contact forA = MakeContact(*b, e.point, e.normal, e.relVelocity);
        Notify(*a, [&](Behaviour& x) { enter ? x.OnContactEnter(forA) : x.OnContactStay(forA); });
        if (!Live(a) || !Live(b)) break;
        // The event is stored from a's side, so b gets both vectors negated. If a falls at (0, -5,
        // 0) onto a static floor b, a sees relative velocity (0, 5, 0) and b sees (0, -5, 0).
        Contact forB = MakeContact(*a, e.point, -e.normal, -e.relVelocity);
        Notify(*b, [&](Behaviour& x) { enter ? x.OnContactEnter(forB) : x.OnContactStay(forB); });
        break;
      }
    }
  }
  batch.clear();
  // Skipped when hooks queued new events, which stay for the next delivery.
  if (events.empty()) events.swap(batch);  // keep the capacity
}

}  // namespace mp::detail
