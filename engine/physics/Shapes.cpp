/*
 * Turns collider settings and Transforms into Bullet shapes and poses, and holds the finite-number
 * checks the physics code shares. Scale goes into the shape's dimensions in MakeShape, so
 * ShapePose returns only rotation and position. Bad sizes are replaced rather than refused, which
 * keeps NaN and zero extents out of Bullet.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsImpl.h"

namespace mp::detail {
namespace {
// Bullet misbehaves with shapes thinner than this (m).
constexpr float kMinExtent = 1e-3f;
constexpr float kDefaultMargin = 0.04f;

// A non-finite size from a script counts as none: the shape gets the least extent.
float Sane(float v) {
  return std::isfinite(v) ? v : 0.0f;
}
vec3 Sane(vec3 v) {
  return vec3(Sane(v.x), Sane(v.y), Sane(v.z));
}

float Largest(float a, float b) {
  return std::max(std::abs(a), std::abs(b));
}

// Boxes and cylinders keep their margin inside their extents; a thin one needs a thin margin.
// Others keep Bullet's own (setting it again would nudge the extents by rounding).
void FitMargin(btConvexInternalShape& shape, vec3 half) {
  float smallest = std::min({half.x, half.y, half.z});
  // A smallest half extent of 0.1 m gives a margin of 0.025; at 0.2 m a quarter would be 0.05, so
  // the default 0.04 stays.
  if (0.25f * smallest < kDefaultMargin) shape.setMargin(0.25f * smallest);
}
}  // namespace

bool IsFinite(vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// `logged` is the caller's own bit mask, so each component reports a given kind of input once,
// however often a script repeats it.
void RefuseNonFinite(const Component& c, unsigned& logged, unsigned bit, const char* what) {
  if (logged & bit) return;
  logged |= bit;
  c.world().log.Write("physics: " + c.gameObject().name + " was given a non-finite " + what +
                      "; ignored");
}

bool IsFinite(const btTransform& t) {
  const btVector3& o = t.getOrigin();
  btQuaternion q = t.getRotation();
  return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) &&
         std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
         std::isfinite(q.w());
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderGeometry& g, vec3 scale) {
  vec3 s = glm::abs(scale);
  // One bad axis resets all three to 1. The abs above makes a mirrored object get the same shape
  // as an unmirrored one.
  if (!IsFinite(s)) s = vec3(1);
  using Kind = ColliderGeometry::Kind;
  switch (g.kind) {
    case Kind::Box: {
      // Sizes are full lengths while Bullet takes half extents: size 2 at scale 3 gives 3.
      vec3 half = glm::max(glm::abs(Sane(g.size)) * s * 0.5f, vec3(kMinExtent));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      FitMargin(*box, half);
      return box;
    }
    case Kind::Sphere: {
      // The largest axis scales the radius, since a sphere cannot stretch: 0.5 at scale (1, 2, 3)
      // gives 1.5.
      float r = std::max(std::abs(Sane(g.radius)) * std::max({s.x, s.y, s.z}), kMinExtent);
      return std::make_unique<btSphereShape>(r);
    }
    case Kind::Capsule: {
      // Clamped because it indexes the scale vector.
      int axis = std::clamp(g.direction, 0, 2);
      float along = s[axis];
      float across = axis == 0   ? Largest(s.y, s.z)
                     : axis == 1 ? Largest(s.x, s.z)
                                 : Largest(s.x, s.y);
      float r = std::max(std::abs(Sane(g.radius)) * across, kMinExtent);
      // Bullet's capsule height runs between the cap centres, while `height` includes the caps.
      // Height 2 with radius 0.5 leaves 1; height 0.8 leaves 0, which is a sphere.
      float straight = std::max(std::abs(Sane(g.height)) * along - 2 * r, 0.0f);
      if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
      if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
      return std::make_unique<btCapsuleShape>(r, straight);
    }
    case Kind::Cylinder: {
      float r = std::max(std::abs(Sane(g.radius)) * Largest(s.x, s.z), kMinExtent);
      // Half the height, along Y, as btCylinderShape takes half extents.
      float h = std::max(std::abs(Sane(g.height)) * s.y * 0.5f, kMinExtent);
      vec3 half(r, h, r);
      auto cylinder = std::make_unique<btCylinderShape>(ToBt(half));
      FitMargin(*cylinder, half);
      return cylinder;
    }
  }
  return nullptr;
}

btTransform ShapePose(const ColliderState& s) {
  // A character stays upright: its centre offset is scaled but not rotated, and the pose has no
  // rotation.
  if (s.character) {
    vec3 center = s.transform->position() + s.geometry.center * s.transform->lossyScale();
    return btTransform(btQuaternion::getIdentity(), ToBt(center));
  }
  vec3 center = s.transform->TransformPoint(s.geometry.center);
  return btTransform(ToBt(glm::normalize(s.transform->rotation())), ToBt(center));
}

uint64_t PairKey(uint32_t a, uint32_t b) {
  // Sorting makes the key the same for (7, 3) and (3, 7). The cast below must come before the
  // shift, as shifting a 32-bit value by 32 is undefined.
  if (a > b) std::swap(a, b);
  return (uint64_t(a) << 32) | b;
}

}  // namespace mp::detail
