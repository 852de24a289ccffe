// The physics library's step storage with room readied for a scene's colliders (internal to
// the physics layer, as PhysicsImpl.h): the solver's per-step arrays and the dispatcher's list
// of contact manifolds otherwise grow whenever a step reaches a new number of touching bodies
// or contact points, in the middle of play. PhysicsImpl readies them when colliders or bodies
// join, for kContactPointsPerCollider points and kManifoldsPerCollider manifolds for each
// collider (a pile's items touch several others, each pair with up to four points), and never
// fewer than kLeastContactPoints (a small scene's few items can all be piled up against the
// magnet and each other), so that a steady step takes nothing from the heap.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace mp::detail {

inline constexpr int kContactPointsPerCollider = 8;
inline constexpr int kLeastContactPoints = 512;
inline constexpr int kManifoldsPerCollider = 4;

class ReadiedSolver final : public btSequentialImpulseConstraintSolver {
 public:
  void Ready(int colliders, int bodies, int joints) {
    const int points = std::max(colliders * kContactPointsPerCollider, kLeastContactPoints);
    m_tmpSolverBodyPool.reserve(bodies + 1);  // and the one shared by static objects
    m_tmpSolverContactConstraintPool.reserve(points);
    m_tmpSolverContactFrictionConstraintPool.reserve(points);
    m_orderTmpConstraintPool.reserve(points);
    m_orderFrictionConstraintPool.reserve(points);
    m_tmpSolverNonContactConstraintPool.reserve(joints * 6);  // a hinge has at most 6 rows
    m_orderNonContactConstraintPool.reserve(joints * 6);
    m_tmpConstraintSizesPool.reserve(joints);
  }
};

class ReadiedDispatcher final : public btCollisionDispatcher {
 public:
  using btCollisionDispatcher::btCollisionDispatcher;
  void Ready(int colliders) { m_manifoldsPtr.reserve(colliders * kManifoldsPerCollider); }
};

}  // namespace mp::detail
