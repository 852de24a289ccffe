/*
 * Hands out memory blocks from one free list per size class and takes them back for reuse. Sizes
 * round up to their class, so a block fits every request of that class. The lists have no lock.
 */
#include "engine/core/BlockPool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MP_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MP_POOL_ASAN 1
#endif
#endif
#ifdef MP_POOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace mp {

// 1..64 bytes is class 0, 65..128 class 1, ..., then 1025..2048, 2049..4096, ...
size_t BlockPool::ClassOf(size_t bytes) {
  // 64 bytes give class 0 and 65 give class 1; zero is handled apart, as 0 - 1 would wrap.
  if (bytes <= kLargestSmall) return bytes == 0 ? 0 : (bytes - 1) / kClassBytes;
  size_t c = kSmallClasses;
  for (size_t top = kLargestSmall * 2; top < bytes; top *= 2) ++c;
  return c;
}

size_t BlockPool::BlockBytes(size_t c) {
  if (c < kSmallClasses) return (c + 1) * kClassBytes;
  return kLargestSmall << (c - kSmallClasses + 1);
}

// A free block holds the link to the next free block of its class.
void BlockPool::Push(size_t c, void* block) {
  // The old head is read into the new link before head_ is overwritten.
  head_[c] = new (block) FreeBlock{head_[c]};
  ++count_[c];
#ifdef MP_POOL_ASAN
  // Poisoned after the link is written; Pop must unpoison before reading it.
  ASAN_POISON_MEMORY_REGION(block, BlockBytes(c));
#endif
}

void* BlockPool::Pop(size_t c) {
  FreeBlock* b = head_[c];
  if (!b) return nullptr;
#ifdef MP_POOL_ASAN
  ASAN_UNPOISON_MEMORY_REGION(b, BlockBytes(c));
#endif
  head_[c] = b->next;
  --count_[c];
  return b;
}

BlockPool::~BlockPool() {
  for (size_t c = 0; c < kClasses; ++c)
    while (void* b = Pop(c)) ::operator delete(b);
}

void* BlockPool::Take(BlockPool* pool, size_t bytes) {
  if (bytes > kLargestPooled) return ::operator new(bytes);
  size_t c = ClassOf(bytes);
  if (pool)
    if (void* b = pool->Pop(c)) return b;
  // The full class size, even without a pool: 100 bytes get 128, since Give may later list the
  // block for a larger request.
  return ::operator new(BlockBytes(c));
}

void BlockPool::Give(BlockPool* pool, void* block, size_t bytes) noexcept {
  if (!block) return;
  if (!pool || bytes > kLargestPooled) return ::operator delete(block);
  pool->Push(ClassOf(bytes), block);
}

void BlockPool::Reserve(size_t bytes, size_t count) {
  // Larger sizes are capped: Reserve(200, 8) fills classes 0 to 3 up to 8 blocks each.
  size_t last = ClassOf(bytes < kLargestPooled ? bytes : kLargestPooled);
  for (size_t c = 0; c <= last; ++c)
    while (count_[c] < count) Push(c, ::operator new(BlockBytes(c)));
}

size_t BlockPool::FreeCount(size_t bytes) const {
  return bytes > kLargestPooled ? 0 : count_[ClassOf(bytes)];
}

}  // namespace mp
