// The two ways money is written: the HUD's money text ("$2.50K", "$999") and the buttons'
// cost text ("1.50K$", "62.5$"), at and around their 1000 boundary.
#include <gtest/gtest.h>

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
                 Case{0.7f, "$0"}, Case{150, "$150"}, Case{1e6f, "$1000.00K"}})
    EXPECT_EQ(MoneyText(c.amount), c.text) << c.amount;
}

TEST(CostTextFormat, ThousandsWithKDollarAboveOneThousandShortestDecimalOtherwise) {
  for (Case c : {Case{1500, "1.50K$"}, Case{1250, "1.25K$"}, Case{1000.5f, "1.00K$"},
                 Case{1000, "1000$"}, Case{150, "150$"}, Case{62.5f, "62.5$"},
                 Case{100.0f / 3, "33.333332$"}, Case{0, "0$"}, Case{999.5f, "999.5$"}})
    EXPECT_EQ(CostText(c.amount), c.text) << c.amount;
}

}  // namespace
}  // namespace mp
