// The executable's operator new and delete: malloc and free, with a count per thread and the
// optional stack trace (see AllocationCounter.h).
#include "support/AllocationCounter.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
thread_local uint64_t g_allocations = 0;
thread_local bool g_tracing = false;
thread_local bool g_inTrace = false;  // the trace's own allocations are not traced
// One budget for the whole process, while the count and the tracing switch belong to each thread.
int g_traceBudget = 0;

void Trace(std::size_t size) {
  if (!g_tracing || g_inTrace || g_traceBudget <= 0) return;
  g_inTrace = true;
  --g_traceBudget;
  void* frames[24];
  int n = backtrace(frames, 24);
  std::fprintf(stderr, "--- allocation of %zu bytes\n", size);
  // Writes straight to descriptor 2 without calling malloc, unlike backtrace_symbols, which
  // returns a heap array.
  backtrace_symbols_fd(frames, n, 2);
  g_inTrace = false;
}

// Counts the request before malloc runs, so a failed one counts too. Failure comes back as null:
// the nothrow forms pass it on, Allocate turns it into bad_alloc.
void* Counted(std::size_t size) noexcept {
  ++g_allocations;
  Trace(size);
  // malloc(0) may return null, which Allocate would take for exhausted memory.
  return std::malloc(size ? size : 1);
}

void* Allocate(std::size_t size) {
  if (void* p = Counted(size)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace mp::test {
uint64_t AllocationsOnThisThread() {
  return g_allocations;
}

void SetAllocationTraceBudget(int budget) {
  g_traceBudget = budget;
}
int AllocationTracesLeft() {
  return g_traceBudget;
}
void TraceAllocations(bool on) {
  g_tracing = on;
}

bool TraceAllocationsFromEnvironment() {
  // Read once per process; unset or non-numeric text gives 0, which leaves tracing off.
  static const int budget = [] {
    const char* n = std::getenv("MAGPILE_TEST_ALLOC_TRACE");
    return n ? std::atoi(n) : 0;
  }();
  if (budget <= 0) return false;
  // The static's initializer sets the budget on the first call only, so later calls share what
  // remains: with N=5 and 3 stacks printed, 2 are left.
  static bool started = (SetAllocationTraceBudget(budget), true);
  (void)started;
  TraceAllocations(true);
  return true;
}
}  // namespace mp::test

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Counted(size);
}
// Every form of new above gets its block from malloc, so every delete must end in free.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
