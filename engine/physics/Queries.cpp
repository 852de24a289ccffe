// Raycasts and sphere casts: every hit along the way, filtered by layer and trigger switch.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsImpl.h"

namespace mp::detail {
namespace {

int ChildOf(const btCollisionWorld::LocalShapeInfo* info) {
  return info ? info->m_triangleIndex : -1;  // a compound reports its child's index here
}

struct RayHits : btCollisionWorld::RayResultCallback {
  bool triggers;
  std::vector<RawHit>& hits;  // the world's scratch storage, cleared here
  RayHits(bool t, std::vector<RawHit>& storage) : triggers(t), hits(storage) { hits.clear(); }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return triggers || !(proxy->m_collisionFilterGroup & kTriggerGroup);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({r.m_collisionObject, ChildOf(r.m_localShapeInfo), r.m_hitFraction, {}, n});
    m_collisionObject = r.m_collisionObject;
    return m_closestHitFraction;  // stays 1: keep looking
  }
};

// Whether a collision object holds a collider whose object has the tag (a body: any of its
// solids); no tag passes everything.
bool Tagged(const btBroadphaseProxy* proxy, const std::string_view* tag) {
  if (!tag) return true;
  auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (o->getUserIndex() == kOwnerCollider)
    return static_cast<const ColliderState*>(o->getUserPointer())->collider->gameObject().tag ==
           *tag;
  if (o->getUserIndex() != kOwnerBody) return false;
  for (const ColliderState* s : static_cast<const BodyState*>(o->getUserPointer())->solids)
    if (s->collider->gameObject().tag == *tag) return true;
  return false;
}

struct SweepHits : btCollisionWorld::ConvexResultCallback {
  bool triggers;
  const std::string_view* tag;
  std::vector<RawHit>& hits;  // as RayHits
  SweepHits(bool t, const std::string_view* only, std::vector<RawHit>& storage)
      : triggers(t), tag(only), hits(storage) {
    hits.clear();
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (triggers || !(proxy->m_collisionFilterGroup & kTriggerGroup)) && Tagged(proxy, tag);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    hits.push_back({r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo), r.m_hitFraction,
                    r.m_hitPointLocal, n});
    return m_closestHitFraction;
  }
};

struct StartOverlaps : btCollisionWorld::ContactResultCallback {
  bool triggers;
  const std::string_view* tag;
  std::vector<ColliderState*>& hits;  // as RayHits
  StartOverlaps(bool t, const std::string_view* only, std::vector<ColliderState*>& storage)
      : triggers(t), tag(only), hits(storage) {
    hits.clear();
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (triggers || !(proxy->m_collisionFilterGroup & kTriggerGroup)) && Tagged(proxy, tag);
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (point.getDistance() > 0) return 0;
    // The probe has no collider; the other side's shape names its collider.
    for (const btCollisionObjectWrapper* w : {w0, w1}) {
      auto* s = static_cast<ColliderState*>(w->getCollisionShape()->getUserPointer());
      if (s && std::find(hits.begin(), hits.end(), s) == hits.end()) hits.push_back(s);
    }
    return 0;
  }
};

// Empties the caller's hit storage and gives it room for a busy query, so that storage kept
// from frame to frame does not grow the first time a few more hits come along.
void Reset(std::vector<RaycastHit>& out) {
  constexpr size_t kRoom = 32;
  out.clear();
  if (out.capacity() < kRoom) out.reserve(kRoom);
}

bool ValidDirection(vec3 d) {
  return IsFinite(d) && glm::dot(d, d) > 1e-12f;
}

// Nearest first, equal distances in the order found. An insertion sort: a query meets a
// handful of colliders, and std::stable_sort would take a buffer from the heap.
void SortByDistance(std::vector<RaycastHit>& hits) {
  for (size_t i = 1; i < hits.size(); ++i) {
    RaycastHit h = hits[i];
    size_t j = i;
    for (; j > 0 && h.distance < hits[j - 1].distance; --j) hits[j] = hits[j - 1];
    hits[j] = h;
  }
}

}  // namespace

bool PhysicsImpl::Reports(const ColliderState& s) const {
  if (s.trigger && !owner.queriesHitTriggers) return false;
  return IsOnDefaultRaycastLayers(s.collider->gameObject().layer);
}

RaycastHit PhysicsImpl::MakeHit(const ColliderState& s, vec3 point, vec3 normal,
                                float distance) const {
  RaycastHit hit;
  hit.collider = s.collider;
  hit.transform = s.body ? s.body->transform : s.transform;
  hit.point = point;
  float n = glm::length(normal);
  hit.normal = n > 1e-6f ? normal / n : normal;
  hit.distance = distance;
  return hit;
}

void PhysicsImpl::RaycastAll(vec3 origin, vec3 direction, float length,
                             std::vector<RaycastHit>& out) {
  RefreshFresh();
  Reset(out);
  if (!IsFinite(origin) || !ValidDirection(direction) || !(length > 0)) return;
  vec3 dir = glm::normalize(direction);
  float reach = std::isfinite(length) ? length : PhysicsWorld::kSweepLength;
  RayHits found(owner.queriesHitTriggers, rawHits);
  // Bullet's ray test already skips a convex shape the ray starts inside.
  dynamics.rayTest(ToBt(origin), ToBt(origin + dir * reach), found);
  for (const RawHit& h : found.hits) {
    ColliderState* s = StateOf(h.object, h.child);
    if (!s || !Reports(*s)) continue;
    float distance = h.fraction * reach;
    out.push_back(MakeHit(*s, origin + dir * distance, ToVec(h.normal), distance));
  }
  SortByDistance(out);
}

namespace {
// The broadphase leaves a search meets, in the order met: a box's (aabbTest) or a ray's walk
// (rayTest), whose candidates each query then tests in Bullet's own way.
struct Leaves : btBroadphaseRayCallback {
  std::vector<const btDbvtProxy*>& found;  // the world's scratch storage, cleared here
  explicit Leaves(std::vector<const btDbvtProxy*>& storage) : found(storage) { found.clear(); }
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(static_cast<const btDbvtProxy*>(proxy));
    return true;
  }
};

// A ray as Bullet's queries set it up (the callbacks of btCollisionWorld's rayTest, and with
// `sweep` of its convexSweepTest), and its test of a leaf's box grown by the cast shape's box
// (none for a ray): a box it passes here is one the broadphase's walk would have passed.
struct BulletRay {
  btVector3 from;
  btVector3 inverse;
  unsigned int signs[3];
  btScalar lambdaMax;
  BulletRay(const btVector3& f, const btVector3& t, bool sweep) : from(f) {
    btVector3 along = t - f;
    btVector3 dir = sweep && along.fuzzyZero() ? btVector3(0, 0, 0) : along.normalized();
    for (int i = 0; i < 3; ++i) {
      inverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
      signs[i] = inverse[i] < 0.0;
    }
    lambdaMax = dir.dot(along);
  }
  void Aim(btBroadphaseRayCallback& walk) const {
    walk.m_rayDirectionInverse = inverse;
    for (int i = 0; i < 3; ++i) walk.m_signs[i] = signs[i];
    walk.m_lambda_max = lambdaMax;
  }
  bool Crosses(const btDbvtVolume& box, const btVector3& shapeMin = btVector3(0, 0, 0),
               const btVector3& shapeMax = btVector3(0, 0, 0)) const {
    btVector3 bounds[2] = {box.Mins() - shapeMax, box.Maxs() - shapeMin};
    btScalar tmin = 1.f;
    return btRayAabb2(from, inverse, signs, bounds, tmin, 0.f, lambdaMax);
  }
};
}  // namespace

// Each ray meets exactly the colliders RaycastAll's would: the candidates are every proxy
// whose broadphase box meets the box around all the rays (a few centimetres wider), and a
// ray tests the ones whose box it crosses by the broadphase's own test, in Bullet's way.
bool PhysicsImpl::RaycastAny(std::span<const vec3> origins, vec3 direction, float length) {
  RefreshFresh();
  if (!ValidDirection(direction) || !(length > 0)) return false;
  vec3 dir = glm::normalize(direction);
  float reach = std::isfinite(length) ? length : PhysicsWorld::kSweepLength;
  vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  bool any = false;
  for (vec3 o : origins) {
    if (!IsFinite(o)) continue;
    for (vec3 p : {o, o + dir * reach}) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    any = true;
  }
  if (!any) return false;
  const vec3 pad(0.05f + 1e-5f * reach);
  Leaves near(nearProxies);
  broadphase.aabbTest(ToBt(lo - pad), ToBt(hi + pad), near);
  RayHits found(owner.queriesHitTriggers, rawHits);
  std::erase_if(near.found, [&](const btDbvtProxy* proxy) {
    return !found.needsCollision(const_cast<btDbvtProxy*>(proxy));  // the same for every ray
  });
  if (near.found.empty()) return false;
  for (vec3 o : origins) {
    if (!IsFinite(o)) continue;
    const btVector3 start = ToBt(o), end = ToBt(o + dir * reach);
    BulletRay ray(start, end, false);
    btTransform from, to;
    from.setIdentity();
    from.setOrigin(start);
    to.setIdentity();
    to.setOrigin(end);
    for (const btDbvtProxy* proxy : near.found) {
      if (!ray.Crosses(proxy->leaf->volume)) continue;
      auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      found.hits.clear();
      btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(object),
                                      object->getCollisionShape(), object->getWorldTransform(),
                                      found);
      for (const RawHit& h : found.hits) {  // any hit the ray reports settles it
        ColliderState* s = StateOf(h.object, h.child);
        if (s && Reports(*s)) return true;
      }
    }
  }
  return false;
}

void PhysicsImpl::SphereCastAll(vec3 origin, float radius, vec3 direction,
                                std::vector<RaycastHit>& out, const std::string_view* tag) {
  SphereCastAll(std::span<const vec3>(&origin, 1), radius, direction,
                std::span<std::vector<RaycastHit>>(&out, 1), tag);
}

// Each sweep runs as btCollisionWorld::convexSweepTest would run it alone: the leaves its own
// broadphase walk would pass (the shared walk's, a few centimetres wider, kept by the same box
// test, in the same order) go to objectQuerySingle. A sphere without turn sweeps the box of
// its margin: what convexSweepTest works out from the motion for it.
void PhysicsImpl::SphereCastAll(std::span<const vec3> origins, float radius, vec3 direction,
                                std::span<std::vector<RaycastHit>> outs,
                                const std::string_view* tag) {
  RefreshFresh();
  for (std::vector<RaycastHit>& out : outs) Reset(out);
  if (!ValidDirection(direction) || !(radius >= 0) || !std::isfinite(radius)) return;
  vec3 dir = glm::normalize(direction);
  const float reach = PhysicsWorld::kSweepLength;
  btSphereShape sphere(std::max(radius, 1e-4f));
  const btScalar margin = sphere.getMargin();
  const btVector3 zero(0, 0, 0), shapeMin = zero - btVector3(margin, margin, margin),
                                 shapeMax = zero + btVector3(margin, margin, margin);

  // One walk from the first sweep, its box grown to hold every other sweep's.
  const vec3* lead = nullptr;
  vec3 lo(-margin), hi(margin);
  for (size_t k = 0; k < origins.size() && k < outs.size(); ++k) {
    if (!IsFinite(origins[k])) continue;
    if (!lead) lead = &origins[k];
    vec3 off = origins[k] - *lead;
    lo = glm::min(lo, off - margin);
    hi = glm::max(hi, off + margin);
  }
  if (!lead) return;
  const vec3 pad(0.1f + 1e-5f * reach);
  Leaves walk(nearProxies);
  BulletRay(ToBt(*lead), ToBt(*lead + dir * reach), true).Aim(walk);
  broadphase.rayTest(ToBt(*lead), ToBt(*lead + dir * reach), walk, ToBt(lo - pad), ToBt(hi + pad));

  auto wanted = [&](const ColliderState& s) {
    return Reports(s) && (!tag || s.collider->gameObject().tag == *tag);
  };
  for (size_t k = 0; k < origins.size() && k < outs.size(); ++k) {
    vec3 origin = origins[k];
    if (!IsFinite(origin)) continue;
    std::vector<RaycastHit>& out = outs[k];
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * reach));

    // What the sphere already overlaps is hit at once (distance 0), as a sweep cannot say.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(from);
    StartOverlaps start(owner.queriesHitTriggers, tag, startHits);
    dynamics.contactTest(&probe, start);
    for (ColliderState* s : start.hits)
      if (wanted(*s)) out.push_back(MakeHit(*s, origin, -dir, 0));

    SweepHits found(owner.queriesHitTriggers, tag, rawHits);
    BulletRay ray(from.getOrigin(), to.getOrigin(), true);
    for (const btDbvtProxy* proxy : walk.found) {
      if (!ray.Crosses(proxy->leaf->volume, shapeMin, shapeMax)) continue;
      if (found.m_closestHitFraction == btScalar(0.f)) break;
      auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (!found.needsCollision(const_cast<btDbvtProxy*>(proxy))) continue;
      btCollisionWorld::objectQuerySingle(&sphere, from, to, object, object->getCollisionShape(),
                                          object->getWorldTransform(), found, 0);
    }
    for (const RawHit& h : found.hits) {
      ColliderState* s = StateOf(h.object, h.child);
      if (!s || !wanted(*s)) continue;
      if (std::find(start.hits.begin(), start.hits.end(), s) != start.hits.end()) continue;
      float distance = h.fraction * reach;
      if (distance <= 0)
        out.push_back(MakeHit(*s, origin, -dir, 0));
      else
        out.push_back(MakeHit(*s, ToVec(h.point), ToVec(h.normal), distance));
    }
    SortByDistance(out);
  }
}

}  // namespace mp::detail
