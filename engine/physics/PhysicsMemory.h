// The physics library's memory, taken from the block pool (engine/core/BlockPool.h) rather
// than from malloc, so that a steady physics step takes nothing from the heap once the scene
// has been through the same motions: the broadphase's tree nodes, the shapes and proxies of
// bodies that are reshaped, the solver's and queries' scratch arrays come back to the pool
// and are handed out again. Installed before main (PhysicsWorld.cpp), ahead of the library's
// first allocation; fresh blocks come from operator new.
#pragma once

namespace mp::detail {

// Points the physics library's allocator at the pool. Idempotent.
void PoolPhysicsMemory();

}  // namespace mp::detail
