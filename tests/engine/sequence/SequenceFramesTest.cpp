// Sequence frames come from pooled storage: a sequence started in play, run to its end or
// stopped midway, takes nothing from the heap once its size of frame has been used before,
// and the small sizes are ready before the first one (a world readies them).
#include <gtest/gtest.h>

#include <cstring>

#include "engine/sequence/Sequence.h"
#include "support/AllocationCounter.h"
#include "support/TestWorld.h"

namespace mp::test {
namespace {

class Owner : public Behaviour {};

// A frame with a few bytes of locals, or with many (a frame bigger than the ready sizes).
template <size_t kBytes>
Sequence Waits(int* steps) {
  char scratch[kBytes];
  std::memset(scratch, 1, sizeof scratch);
  for (int i = 0; i < 3; ++i) {
    co_await WaitSeconds{0.05f};
    *steps += scratch[i % kBytes];
  }
}

struct Case {
  const char* what;
  Sequence (*body)(int*);
};

TEST(SequenceFrames, AWarmStartRunToItsEndOrStoppedTakesNothingFromTheHeap) {
  for (const Case& c : {Case{"small frame", &Waits<8>}, Case{"large frame", &Waits<700>}}) {
    TestWorld tw;
    auto& owner = tw.world().CreateObject("o").AddComponent<Owner>();
    int steps = 0;
    tw.Frame();
    StartSequence(owner, c.body(&steps));  // the first of its size: the large one is new
    tw.Step(0.3f);
    ASSERT_EQ(steps, 3) << c.what;
    EXPECT_EQ(AllocationsIn([&] {
                StartSequence(owner, c.body(&steps));
                tw.Step(0.3f);
              }),
              0u)
        << c.what << ": started and run to its end";
    EXPECT_EQ(steps, 6) << c.what;
    EXPECT_EQ(AllocationsIn([&] {
                SequenceHandle h = StartSequence(owner, c.body(&steps));
                tw.Frame();
                StopSequence(h);
              }),
              0u)
        << c.what << ": started and stopped midway";
    EXPECT_EQ(SequenceSystem().runningCount(), 0u) << c.what;
  }
}

TEST(SequenceFrames, TheFirstSmallSequenceOfAWorldFindsAFrameReady) {
  TestWorld tw;
  auto& owner = tw.world().CreateObject("o").AddComponent<Owner>();
  tw.Frame();
  // Several side by side, as a level's hints and timers run.
  int steps = 0;
  EXPECT_EQ(AllocationsIn([&] {
              for (int i = 0; i < 4; ++i) StartSequence(owner, Waits<8>(&steps));
            }),
            0u);
  EXPECT_EQ(SequenceSystem().runningCount(), 4u);
  tw.Step(0.3f);
  EXPECT_EQ(steps, 12);
}

}  // namespace
}  // namespace mp::test
