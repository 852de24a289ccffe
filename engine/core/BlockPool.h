// Pooled storage for blocks that come and go in play (sequence coroutine frames, the physics
// library's memory), so that a steady frame takes nothing from the heap: a free list per size
// class, 64-byte classes up to kLargestSmall bytes and then power-of-two classes up to
// kLargestPooled (larger blocks come from operator new and go back to it). Blocks handed back
// stay in their list for the next block of that class; fresh blocks come from operator new.
// Each user keeps its own pool per thread (ThreadPool<Tag>), as RecyclingAllocator keeps its
// lists, so that what one readies the other does not take; a thread's pools are freed when it
// ends. Under AddressSanitizer a free block is poisoned, so a use after its end is reported.
#pragma once

#include <cstddef>

namespace mp {

class BlockPool {
 public:
  static constexpr size_t kClassBytes = 64;
  static constexpr size_t kLargestSmall = 1024;
  static constexpr size_t kLargestPooled = 64 * 1024;

  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool();

  // A block of at least `bytes`; Give it back with the same size. A null pool (a thread's
  // pool already gone) takes from the heap and gives back to it.
  static void* Take(BlockPool* pool, size_t bytes);
  static void Give(BlockPool* pool, void* block, size_t bytes) noexcept;

  // Keeps at least `count` free blocks in the class of every size up to `bytes`.
  void Reserve(size_t bytes, size_t count);
  // Free blocks now in the class of `bytes` (0 for sizes that are not pooled).
  size_t FreeCount(size_t bytes) const;

 private:
  static constexpr size_t kSmallClasses = kLargestSmall / kClassBytes;
  static constexpr size_t kClasses = kSmallClasses + 6;  // then 2, 4, ... 64 KiB
  static_assert(kLargestSmall << (kClasses - kSmallClasses) == kLargestPooled);
  static size_t ClassOf(size_t bytes);
  static size_t BlockBytes(size_t c);
  void Push(size_t c, void* block);
  void* Pop(size_t c);

  struct FreeBlock {
    FreeBlock* next;
  };
  FreeBlock* head_[kClasses] = {};
  size_t count_[kClasses] = {};
};

// This thread's pool for the user `Tag`, or nullptr once it is gone (at the thread's end;
// objects that outlive it, as statics do, then give their blocks back to the heap).
template <class Tag>
BlockPool* ThreadPool() {
  struct Held {
    BlockPool pool;
    bool* gone;
    ~Held() { *gone = true; }
  };
  thread_local bool gone = false;
  if (gone) return nullptr;
  thread_local Held held{{}, &gone};
  return &held.pool;
}

}  // namespace mp
