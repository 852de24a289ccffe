// The character's sweep-and-slide: sweep the capsule, stop short of what it hits, slide the
// rest of the move along the surface, up to three times; climb low ledges.
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsImpl.h"

namespace mp {

ColliderGeometry CharacterController::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Capsule;
  g.center = center;
  g.radius = radius;
  g.height = height;
  g.direction = 1;
  return g;
}

void CharacterController::VisitFields(FieldVisitor& v) {
  v("center", center);
  v("radius", radius);
  v("height", height);
  v("stepOffset", stepOffset);
  v("slopeLimit", slopeLimit);
}

void CharacterController::Move(vec3 displacement) {
  if (!detail::IsFinite(displacement))
    return detail::RefuseNonFinite(*this, refused_, detail::kMoveInput, "move");
  if (state_) {
    state_->impl->MoveCharacter(*state_, displacement);
    return;
  }
  vec3 before = transform().position();
  transform().SetPosition(before + displacement);
  const Time& time = world().time;
  float dt = time.inFixedStep ? time.fixedDeltaTime : time.deltaTime;
  velocity_ = dt > 0 ? displacement / dt : vec3(0);
  grounded_ = false;
}

namespace detail {
namespace {
constexpr float kSkin = 0.01f;         // kept between the capsule and what it touches (m)
constexpr float kGroundProbe = 0.02f;  // ground this close below counts as stood on (m)
constexpr int kMaxSlides = 3;

struct SweepResult {
  bool hit = false;
  float fraction = 1;
  vec3 normal{0};
};

// The nearest static or kinematic surface the capsule runs into, ignoring surfaces it moves
// away from (so a capsule touching a wall can leave it) and its own object's colliders.
struct ClosestBlocker : btCollisionWorld::ConvexResultCallback {
  const PhysicsImpl& impl;
  const ColliderState& self;
  btVector3 dir;
  SweepResult result;

  ClosestBlocker(const PhysicsImpl& p, const ColliderState& s, btVector3 d)
      : impl(p), self(s), dir(d) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == self.object.get()) return false;
    return (proxy->m_collisionFilterGroup & kStaticGroup) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
    btVector3 n = normalInWorld
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) >= -1e-4f) return m_closestHitFraction;
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderState* other = impl.StateOf(r.m_hitCollisionObject, child);
    if (other && other->transform->IsChildOf(*self.transform)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    result = {true, r.m_hitFraction, glm::normalize(ToVec(n))};
    return r.m_hitFraction;
  }
};

SweepResult Sweep(const PhysicsImpl& impl, const ColliderState& s, vec3 from, vec3 delta) {
  float len = glm::length(delta);
  if (len < 1e-7f) return {};
  ClosestBlocker cb(impl, s, ToBt(delta / len));
  btTransform a(btQuaternion::getIdentity(), ToBt(from));
  btTransform b(btQuaternion::getIdentity(), ToBt(from + delta));
  impl.dynamics.convexSweepTest(static_cast<const btConvexShape*>(s.shape.get()), a, b, cb);
  return cb.result;
}

// Moves `pos` along `delta` until blocked, keeping the skin; returns the distance moved.
float Advance(const PhysicsImpl& impl, const ColliderState& s, vec3& pos, vec3 delta,
              SweepResult& hit) {
  float len = glm::length(delta);
  if (len < 1e-7f) return 0;
  hit = Sweep(impl, s, pos, delta);
  float travel = hit.hit ? std::max(0.0f, hit.fraction * len - kSkin) : len;
  pos += delta / len * travel;
  return travel;
}

// Up by the step height, across, then down onto walkable ground; false when that fails.
bool StepUp(const PhysicsImpl& impl, const ColliderState& s, float stepOffset, float cosSlope,
            vec3& pos, vec3 across) {
  if (stepOffset <= 0 || glm::length(across) < 1e-5f) return false;
  vec3 p = pos;
  SweepResult hit;
  float raised = Advance(impl, s, p, vec3(0, stepOffset, 0), hit);
  if (raised <= kSkin) return false;
  float moved = Advance(impl, s, p, across, hit);
  if (moved <= kSkin) return false;
  Advance(impl, s, p, vec3(0, -(raised + kSkin), 0), hit);
  if (!hit.hit || hit.normal.y < cosSlope) return false;
  pos = p;
  return true;
}
}  // namespace

void PhysicsImpl::MoveCharacter(ColliderState& s, vec3 displacement) {
  auto& cc = static_cast<CharacterController&>(*s.collider);
  Transform& t = *s.transform;
  RefreshFresh();
  if (t.lossyScale() != s.scale || !(cc.geometry() == s.geometry)) Reshape(s);
  vec3 offset = s.geometry.center * t.lossyScale();
  vec3 start = t.position() + offset;
  vec3 pos = start;
  float cosSlope = std::cos(glm::radians(std::clamp(cc.slopeLimit, 0.0f, 90.0f)));
  bool grounded = false;
  vec3 remaining = displacement;
  for (int i = 0; i <= kMaxSlides && glm::length(remaining) > 1e-6f; ++i) {
    SweepResult hit;
    float len = glm::length(remaining);
    float travel = Advance(*this, s, pos, remaining, hit);
    if (!hit.hit) break;
    vec3 n = hit.normal;
    vec3 rest = remaining / len * (len - travel);
    bool walkable = n.y >= cosSlope;
    if (walkable) grounded = true;
    if (!walkable) {
      vec3 across(rest.x, 0, rest.z);
      if ((cc.grounded_ || grounded) && StepUp(*this, s, cc.stepOffset, cosSlope, pos, across)) {
        rest.x = rest.z = 0;
        grounded = true;
      }
      // Too steep to walk up: it stops the move like a wall would.
      if (n.y > 0 && (n.x != 0 || n.z != 0)) n = glm::normalize(vec3(n.x, 0, n.z));
    }
    remaining = rest - n * glm::dot(rest, n);
  }
  if (!grounded) {
    SweepResult below = Sweep(*this, s, pos, vec3(0, -kGroundProbe, 0));
    grounded = below.hit && below.normal.y >= cosSlope;
  }
  t.SetPosition(pos - offset);
  PlaceOwnObject(s);
  const Time& time = world.time;
  float dt = time.inFixedStep ? time.fixedDeltaTime : time.deltaTime;
  cc.velocity_ = dt > 0 ? (pos - start) / dt : vec3(0);
  cc.grounded_ = grounded;
}

}  // namespace detail
}  // namespace mp
