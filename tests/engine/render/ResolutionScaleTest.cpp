// The 3D's resolution scale from measured frame times: down at once to what should fit,
// never under one half, up a step after a run of quick frames, held in between.
#include "engine/render/ResolutionScale.h"

#include <gtest/gtest.h>

namespace mp::render {
namespace {

// Frames reported after a change are not judged until it shows (two frames).
void Report(ResolutionScale& s, float ms, int frames) {
  for (int i = 0; i < frames; ++i) s.Report(ms);
}

TEST(ResolutionScale, OverBudgetDropsToWhatFitsInSixteenths) {
  struct Case {
    float ms;
    float want;
  };
  // Budget 12.5 ms: pixel cost goes with the square of the scale, aimed 3 % under.
  const Case cases[] = {{12.0f, 1.0f}, {14.0f, 0.875f}, {25.0f, 0.625f}, {200.0f, 0.5f}};
  for (const Case& c : cases) {
    ResolutionScale s;
    s.budgetMs = 12.5f;
    s.Report(c.ms);
    EXPECT_FLOAT_EQ(s.scale(), c.want) << c.ms << " ms";
  }
}

TEST(ResolutionScale, ClimbsBackAStepAfterARunOfQuickFramesAndHoldsOtherwise) {
  ResolutionScale s;
  s.budgetMs = 12.5f;
  s.Report(25);
  ASSERT_FLOAT_EQ(s.scale(), 0.625f);
  Report(s, 11, 200);  // under budget but not well under: held
  EXPECT_FLOAT_EQ(s.scale(), 0.625f);
  Report(s, 5, s.upAfterFrames - 1);
  EXPECT_FLOAT_EQ(s.scale(), 0.625f) << "one frame short of the run";
  s.Report(5);
  EXPECT_FLOAT_EQ(s.scale(), 0.6875f);
  s.Report(40);  // judged only after the change shows
  EXPECT_FLOAT_EQ(s.scale(), 0.6875f);
  Report(s, 40, 2);
  EXPECT_FLOAT_EQ(s.scale(), 0.5f);
  Report(s, 1, 10 * s.upAfterFrames);
  EXPECT_FLOAT_EQ(s.scale(), 1.0f) << "never above full resolution";
}

// Frames that drew part of the 3D or none (a patched or kept picture) are cheap for what they
// leave out: they do not lift the scale, nor break a run of whole frames; over the budget
// they lower it like any other.
TEST(ResolutionScale, PartFramesNeitherLiftTheScaleNorBreakARun) {
  ResolutionScale s;
  s.budgetMs = 12.5f;
  s.Report(25);
  ASSERT_FLOAT_EQ(s.scale(), 0.625f);
  Report(s, 11, 2);  // past the settling frames
  for (int i = 0; i < 10 * s.upAfterFrames; ++i) s.Report(1, false);
  EXPECT_FLOAT_EQ(s.scale(), 0.625f) << "quick part frames only";
  Report(s, 5, s.upAfterFrames - 1);
  s.Report(1, false);
  s.Report(5);
  EXPECT_FLOAT_EQ(s.scale(), 0.6875f) << "the run of whole frames held across a part frame";
  Report(s, 11, 2);
  s.Report(40, false);
  EXPECT_FLOAT_EQ(s.scale(), 0.5f) << "a part frame over the budget";
}

TEST(ResolutionScale, OffStaysAtFullResolution) {
  ResolutionScale s;
  s.adaptive = false;
  Report(s, 100, 10);
  EXPECT_FLOAT_EQ(s.scale(), 1.0f);
  s.adaptive = true;
  s.Report(0);  // no measurement
  EXPECT_FLOAT_EQ(s.scale(), 1.0f);
}

}  // namespace
}  // namespace mp::render
