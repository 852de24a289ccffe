// The shop through the magpile binary, as a user runs it: with money in the store, a
// scripted run of a fixture level taps the power and length buttons; the money and the
// stored upgrade levels then read back changed from `magpile store dump`.
#include <gtest/gtest.h>

#include "support/MagpileRun.h"

#include <string>

#include <nlohmann/json.hpp>

namespace {

const std::string kFixtures = MAGPILE_FIXTURES_DIR;

class HeadlessShopRun : public mp::test::MagpileRunTest {};

TEST_F(HeadlessShopRun, TappingUpgradeButtonsSpendsTheMoneyAndStoresTheLevels) {
  int code = -1;
  std::string out = Run("store set Money float 500 --store '" + store_ + "'", code);
  ASSERT_EQ(code, 0) << out << Err();

  out = Run("run --assets '" + kFixtures + "/economy' --store '" + store_ +
                "' --level 1 --seconds 5 --input '" + kFixtures +
                "/economy-input/buy_power.json' --dump scrGameManager.currentMoney --dump "
                "scrGameManager.power --dump scrGameManager.LengthScale",
            code);
  ASSERT_EQ(code, 0) << out << Err();
  EXPECT_EQ(out.find("input:"), std::string::npos) << "every scripted tap reached its button\n"
                                                   << out;
  // 500 - 100 (power, level 0) - 62.5 (length).
  EXPECT_NE(out.find("scrGameManager.currentMoney = 337.5"), std::string::npos) << out;
  EXPECT_NE(out.find("scrGameManager.power = 11"), std::string::npos) << out;
  EXPECT_NE(out.find("scrGameManager.LengthScale = 1"), std::string::npos) << out;

  std::string dump = Run("store dump --store '" + store_ + "'", code);
  ASSERT_EQ(code, 0) << dump << Err();
  nlohmann::json keys = nlohmann::json::parse(dump);
  EXPECT_EQ(keys["Money"]["type"], "float");
  EXPECT_DOUBLE_EQ(keys["Money"]["value"].get<double>(), 337.5);
  EXPECT_EQ(keys["power"]["type"], "int");
  EXPECT_EQ(keys["power"]["value"], 1);
  EXPECT_EQ(keys["length"]["value"], 1);
  EXPECT_FALSE(keys.contains("gasTank")) << "the permanent button was not tapped";
}

}  // namespace
