#include "engine/sequence/SequenceFrames.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MP_FRAMES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MP_FRAMES_ASAN 1
#endif
#endif
#ifdef MP_FRAMES_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace mp::sequence_frames {
namespace {

constexpr size_t kClasses = kLargestPooled / kClassBytes;

size_t BlockBytes(size_t c) {
  return (c + 1) * kClassBytes;
}

// A free block is poisoned under AddressSanitizer, so that a frame used after its end is
// still reported although its storage stays in the pool.
void Poison(void* block, size_t c) {
#ifdef MP_FRAMES_ASAN
  ASAN_POISON_MEMORY_REGION(block, BlockBytes(c));
#else
  (void)block, (void)c;
#endif
}
void Unpoison(void* block, size_t c) {
#ifdef MP_FRAMES_ASAN
  ASAN_UNPOISON_MEMORY_REGION(block, BlockBytes(c));
#else
  (void)block, (void)c;
#endif
}

// A free block holds the link to the next free block of its class.
struct FreeBlock {
  FreeBlock* next;
};

struct Lists {
  FreeBlock* head[kClasses] = {};
  size_t count[kClasses] = {};

  void Push(size_t c, void* block) {
    head[c] = new (block) FreeBlock{head[c]};
    ++count[c];
    Poison(block, c);
  }
  void* Pop(size_t c) {
    FreeBlock* b = head[c];
    if (!b) return nullptr;
    Unpoison(b, c);
    head[c] = b->next;
    --count[c];
    return b;
  }
  ~Lists() {
    for (size_t c = 0; c < kClasses; ++c)
      while (void* b = Pop(c)) ::operator delete(b);
  }
};

Lists& Free() {
  thread_local Lists lists;
  return lists;
}

// The class of a pooled size: 1..64 bytes is class 0, 65..128 class 1, ...
size_t ClassOf(size_t bytes) {
  return bytes == 0 ? 0 : (bytes - 1) / kClassBytes;
}

}  // namespace

void* Take(size_t bytes) {
  if (bytes > kLargestPooled) return ::operator new(bytes);
  size_t c = ClassOf(bytes);
  if (void* b = Free().Pop(c)) return b;
  return ::operator new(BlockBytes(c));
}

void Give(void* block, size_t bytes) noexcept {
  if (!block) return;
  if (bytes > kLargestPooled) return ::operator delete(block);
  Free().Push(ClassOf(bytes), block);
}

void Reserve(size_t bytes, size_t count) {
  size_t last = ClassOf(bytes < kLargestPooled ? bytes : kLargestPooled);
  Lists& l = Free();
  for (size_t c = 0; c <= last; ++c)
    while (l.count[c] < count) l.Push(c, ::operator new(BlockBytes(c)));
}

size_t FreeCount(size_t bytes) {
  return bytes > kLargestPooled ? 0 : Free().count[ClassOf(bytes)];
}

}  // namespace mp::sequence_frames
