// The number conversions behind the timeline's int parameters, the frame-rate figure and the
// plain number texts: every float, NaN and infinities included, gets a defined answer.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "game/common/Numbers.h"

namespace mp {
namespace {

TEST(Numbers, TruncateAndRoundStayInsideTheIntRange) {
  struct Case {
    float in;
    int truncated, rounded;
  };
  for (Case c : {Case{2.5f, 2, 2}, Case{3.5f, 3, 4}, Case{-2.5f, -2, -2}, Case{-0.7f, 0, -1},
                 Case{0.49f, 0, 0}, Case{2147483520.0f, 2147483520, 2147483520},
                 Case{2147483648.0f, INT_MAX, INT_MAX}, Case{-2147483648.0f, INT_MIN, INT_MIN},
                 Case{-3e9f, INT_MIN, INT_MIN}, Case{1e30f, INT_MAX, INT_MAX}, Case{NAN, 0, 0},
                 Case{INFINITY, INT_MAX, INT_MAX}, Case{-INFINITY, INT_MIN, INT_MIN}}) {
    EXPECT_EQ(TruncateToInt(c.in), c.truncated) << c.in;
    EXPECT_EQ(RoundHalfEvenToInt(c.in), c.rounded) << c.in;
  }
}

TEST(Numbers, PlainNumberIsShortestAndNeverExponential) {
  struct Case {
    float in;
    const char* text;
  };
  for (Case c : {Case{150, "150"}, Case{62.5f, "62.5"}, Case{0.1f, "0.1"}, Case{30, "30"},
                 Case{0.00001f, "0.00001"}, Case{1e10f, "10000000000"}, Case{-0.0f, "0"},
                 Case{0.016666668f, "0.016666668"}}) {
    EXPECT_EQ(PlainNumber(c.in), c.text) << c.in;
  }
}

TEST(Numbers, SaturatingAddHoldsAtTheLimits) {
  EXPECT_EQ(SaturatingAdd(INT_MAX, 1), INT_MAX);
  EXPECT_EQ(SaturatingAdd(INT_MIN, -5), INT_MIN);
  EXPECT_EQ(SaturatingAdd(2, 3), 5);
}

}  // namespace
}  // namespace mp
