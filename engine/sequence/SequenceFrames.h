// Storage for sequence coroutine frames, so that starting a sequence in play takes nothing
// from the heap: a free list per 64-byte size class (frames up to kLargestPooled bytes; larger
// ones come from operator new). Blocks handed back stay in their list for the next frame of
// that class; the lists belong to the thread, as RecyclingAllocator's do, and are freed when
// it ends. The Sequences system tops the small classes up when a world starts (Reserve), so
// even the first sequence of a kind in a play frame finds a block.
#pragma once

#include <cstddef>

namespace mp::sequence_frames {

inline constexpr size_t kClassBytes = 64;
inline constexpr size_t kLargestPooled = 1024;

// A block of at least `bytes`; Give it back with the same size.
void* Take(size_t bytes);
void Give(void* block, size_t bytes) noexcept;

// Keeps at least `count` free blocks in the class of every size up to `bytes`.
void Reserve(size_t bytes, size_t count);

// Free blocks now in the class of `bytes` (0 for sizes that are not pooled).
size_t FreeCount(size_t bytes);

}  // namespace mp::sequence_frames
