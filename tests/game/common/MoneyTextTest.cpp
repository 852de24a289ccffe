// The two ways money is written: the HUD's money text ("$2.50K", "$999") and the buttons'
// cost text ("1.50K$", "62.5$"), at and around their 1000 boundary.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "game/common/MoneyText.h"

namespace mp {
namespace {

struct Case {
  float amount;
  const char* text;
};

TEST(MoneyTextFormat, ThousandsAboveOneThousandWholePartOtherwise) {
  for (Case c : {Case{2500, "$2.50K"}, Case{1234, "$1.23K"}, Case{1000.4f, "$1.00K"},
                 Case{1000, "$1000"}, Case{999.99f, "$999"}, Case{999.9f, "$999"}, Case{0, "$0"},
                 Case{0.7f, "$0"}, Case{150, "$150"}})
    EXPECT_EQ(MoneyText(c.amount), c.text) << c.amount;
}

// The HUD's money box holds "$999.99K": larger amounts move up a unit rather than grow.
TEST(MoneyTextFormat, LargerAmountsMoveUpAUnitAndNeverGrowLong) {
  for (Case c : {Case{999990, "$999.99K"}, Case{999999, "$1.00M"}, Case{1e6f, "$1.00M"},
                 Case{12345678, "$12.35M"}, Case{1e9f, "$1.00B"}, Case{3e12f, "$3.00T"},
                 Case{1e15f, "$1.00e15"}, Case{FLT_MAX, "$3.40e38"}, Case{INFINITY, "$3.40e38"},
                 Case{NAN, "$0"}, Case{-2500, "-$2.50K"}, Case{-5, "$-5"}})
    EXPECT_EQ(MoneyText(c.amount), c.text) << c.amount;
  for (float a = 1; a < FLT_MAX / 3; a *= 3.3f) {
    EXPECT_LE(MoneyText(a).size(), 8u) << a;
    EXPECT_LE(MoneyText(-a).size(), 9u) << -a;
  }
}

TEST(CostTextFormat, ThousandsWithKDollarAboveOneThousandShortestDecimalOtherwise) {
  for (Case c : {Case{1500, "1.50K$"}, Case{1250, "1.25K$"}, Case{1000.5f, "1.00K$"},
                 Case{1000, "1000$"}, Case{150, "150$"}, Case{62.5f, "62.5$"},
                 Case{100.0f / 3, "33.333332$"}, Case{0, "0$"}, Case{999.5f, "999.5$"}})
    EXPECT_EQ(CostText(c.amount), c.text) << c.amount;
}

}  // namespace
}  // namespace mp
