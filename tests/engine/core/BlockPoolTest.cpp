// The block pool hands a block given back out again to the next taker of its size class,
// sends blocks beyond its largest class to the heap, and keeps each user's blocks apart.
#include <gtest/gtest.h>

#include "engine/core/BlockPool.h"
#include "support/AllocationCounter.h"

namespace mp::test {
namespace {

constexpr size_t kClassBytes = BlockPool::kClassBytes, kLargestSmall = BlockPool::kLargestSmall,
                 kLargestPooled = BlockPool::kLargestPooled;

struct Case {
  size_t given, taken;  // a block given back, and a later size of the same class
};

TEST(BlockPool, BlocksComeBackToTheirSizeClass) {
  BlockPool pool;
  for (const Case& c : {Case{100, 70}, Case{1, kClassBytes}, Case{kLargestSmall, 961},
                        Case{kLargestSmall + 1, 2048}, Case{3000, 4096},
                        Case{kLargestPooled, kLargestPooled / 2 + 1}}) {
    void* a = BlockPool::Take(&pool, c.given);
    BlockPool::Give(&pool, a, c.given);
    EXPECT_EQ(pool.FreeCount(c.taken), 1u) << c.given << " and " << c.taken << " share a class";
    void* b = nullptr;
    EXPECT_EQ(AllocationsIn([&] { b = BlockPool::Take(&pool, c.taken); }), 0u) << c.taken;
    EXPECT_EQ(b, a) << "the block just given back is handed out first";
    BlockPool::Give(&pool, b, c.taken);
  }
}

TEST(BlockPool, LargeBlocksAndThoseOfAGonePoolGoToTheHeap) {
  BlockPool pool;
  void* big = BlockPool::Take(&pool, kLargestPooled + 1);
  BlockPool::Give(&pool, big, kLargestPooled + 1);
  EXPECT_EQ(pool.FreeCount(kLargestPooled + 1), 0u);
  void* loose = nullptr;
  EXPECT_EQ(AllocationsIn([&] { loose = BlockPool::Take(nullptr, 100); }), 1u);
  BlockPool::Give(nullptr, loose, 100);
  EXPECT_EQ(pool.FreeCount(100), 0u);
}

TEST(BlockPool, ReserveFillsEveryClassUpToItsSize) {
  BlockPool pool;
  pool.Reserve(kClassBytes * 3, 5);
  for (size_t bytes : {size_t(1), kClassBytes * 2, kClassBytes * 3})
    EXPECT_EQ(pool.FreeCount(bytes), 5u) << bytes;
  EXPECT_EQ(pool.FreeCount(kClassBytes * 3 + 1), 0u);
  void* taken[5];
  EXPECT_EQ(AllocationsIn([&] {
              for (void*& b : taken) b = BlockPool::Take(&pool, kClassBytes * 2);
            }),
            0u);
  for (void* b : taken) BlockPool::Give(&pool, b, kClassBytes * 2);
}

struct OneUser;
struct OtherUser;

TEST(BlockPool, EachUserHasItsOwnPoolOnEachThread) {
  BlockPool* one = ThreadPool<OneUser>();
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(ThreadPool<OneUser>(), one);
  EXPECT_NE(ThreadPool<OtherUser>(), one);
}

}  // namespace
}  // namespace mp::test
