// Heap allocations counted on the calling thread, for tests that a steady frame takes nothing
// from the heap. The test executable's operator new (AllocationCounter.cpp) does the counting.
#pragma once

#include <cstdint>

namespace mp::test {

// Allocations through operator new on this thread since it started.
uint64_t AllocationsOnThisThread();

// Allocations made by `f()` on this thread.
template <class F>
uint64_t AllocationsIn(F&& f) {
  uint64_t before = AllocationsOnThisThread();
  f();
  return AllocationsOnThisThread() - before;
}

}  // namespace mp::test
