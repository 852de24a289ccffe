#include "engine/physics/PhysicsMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>

#include "engine/core/BlockPool.h"

namespace mp::detail {
namespace {

struct PhysicsMemory;  // the tag of the physics library's pool

// Each block starts with its size, so that it goes back to its class; the library's own
// aligned allocator aligns within what it gets.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t bytes) {
  auto* block =
      static_cast<unsigned char*>(BlockPool::Take(ThreadPool<PhysicsMemory>(), bytes + kHeader));
  *reinterpret_cast<std::size_t*>(block) = bytes + kHeader;
  return block + kHeader;
}

void Release(void* memory) {
  if (!memory) return;
  unsigned char* block = static_cast<unsigned char*>(memory) - kHeader;
  BlockPool::Give(ThreadPool<PhysicsMemory>(), block, *reinterpret_cast<std::size_t*>(block));
}

}  // namespace

void ReadyPhysicsMemory() {
  if (BlockPool* pool = ThreadPool<PhysicsMemory>()) {
    pool->Reserve(kReadyBytes, kReadyBlocks);
    pool->Reserve(kReadySmallBytes, kReadySmallBlocks);
  }
}

void PoolPhysicsMemory() {
  static const bool pooled = (btAlignedAllocSetCustom(Allocate, Release), true);
  (void)pooled;
}

}  // namespace mp::detail
