// Heap allocations counted on the calling thread, for tests and benchmarks that a steady frame
// takes nothing from the heap. The executable's operator new (AllocationCounter.cpp, linked
// into the test executable and bench_levels) does the counting, and on request prints the
// stack of each allocation on stderr (addr2line turns the addresses into names). The physics
// library's memory comes through operator new as well (engine/physics/PhysicsMemory.h), so
// its allocations are counted with the rest.
#pragma once

#include <cstdint>

namespace mp::test {

// Allocations through operator new on this thread since it started.
uint64_t AllocationsOnThisThread();

// While on, each allocation on this thread prints its size and stack on stderr, until
// `budget` stacks have been printed in all (AllocationTracesLeft counts down).
void SetAllocationTraceBudget(int budget);
int AllocationTracesLeft();
void TraceAllocations(bool on);

// Tracing on for AllocationsIn when MAGPILE_TEST_ALLOC_TRACE=N is set (N stacks at most).
bool TraceAllocationsFromEnvironment();

// Allocations made by `f()` on this thread.
template <class F>
uint64_t AllocationsIn(F&& f) {
  const bool traced = TraceAllocationsFromEnvironment();
  uint64_t before = AllocationsOnThisThread();
  f();
  uint64_t made = AllocationsOnThisThread() - before;
  if (traced) TraceAllocations(false);
  return made;
}

}  // namespace mp::test
