/*
 * Draws many values from an mp::Random to check the bounds of its integer and float ranges, and
 * compares two generators given the same seed.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"

namespace {

TEST(Random, IntRangeExcludesItsUpperEnd) {
  mp::Random r;
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(r.Range(10, 13));
  EXPECT_EQ(seen, (std::set<int>{10, 11, 12}));
  // Equal or reversed bounds give back the first argument.
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(Random, FloatRangeStaysWithinBothEnds) {
  mp::Random r;
  for (int i = 0; i < 10000; ++i) {
    float v = r.Range(-2.0f, 3.0f);
    ASSERT_GE(v, -2.0f);
    ASSERT_LE(v, 3.0f);
  }
  EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
}

TEST(Random, SameSeedSameSequence) {
  mp::Random a, b;
  a.Seed(7);
  b.Seed(7);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

}  // namespace
