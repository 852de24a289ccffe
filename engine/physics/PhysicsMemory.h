// The physics library's memory, taken from the block pool (engine/core/BlockPool.h) rather
// than from malloc, so that a steady physics step takes nothing from the heap once the scene
// has been through the same motions: the broadphase's tree nodes, the shapes and proxies of
// bodies that are reshaped, the solver's and queries' scratch arrays come back to the pool
// and are handed out again, and a few blocks of every size wait for the arrays that grow.
// Installed before main (PhysicsWorld.cpp), ahead of the library's first allocation; fresh
// blocks come from operator new.
#pragma once

namespace mp::detail {

// Points the physics library's allocator at the pool. Idempotent.
void PoolPhysicsMemory();

// Keeps free blocks of every pooled size up to kReadyBytes waiting (kReadyBlocks of each, and
// kReadySmallBlocks of the sizes up to kReadySmallBytes, which the broadphase's tree nodes
// also draw on): the library's own growing arrays (its pair cache and its hash tables, its
// island lists) have no way to be readied, and when some of them grow in one step of play the
// blocks they need are then waiting in the pool. Run when colliders or bodies join.
inline constexpr int kReadyBlocks = 4, kReadySmallBlocks = 16;
inline constexpr int kReadyBytes = 16 * 1024, kReadySmallBytes = 256;
void ReadyPhysicsMemory();

}  // namespace mp::detail
