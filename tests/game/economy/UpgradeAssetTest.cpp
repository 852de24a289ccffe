// The upgrade assets: price curve and ad price, the purchase step (spend, level, store, ad
// log line), each subclass's guard, the replay of stored levels at start-up, and the life of
// in-level and permanent levels across wins and losses.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/economy/EconomyLevel.h"

namespace mp::test {
namespace {

TEST(UpgradePrice, RisesPerLevelAndTheAdPriceIsAThird) {
  soUpgrade u;
  u.baseCost = 100;
  u.perLevelCost = 50;
  // The cost is baseCost + level x perLevelCost, so the ad price goes from 33.33 to 50 to 66.67.
  for (auto [level, cost] : {std::pair{0, 100.0f}, {1, 150.0f}, {2, 200.0f}}) {
    u.currentLevel = level;
    EXPECT_FLOAT_EQ(u.GetCost(), cost);
    EXPECT_FLOAT_EQ(u.GetAdCost(), cost / 3);
  }
}

TEST(UpgradePrice, SoldOutAtTheMaximumLevel) {
  soUpgrade u;
  u.maxLevel = 3;
  u.currentLevel = 2;
  EXPECT_FALSE(u.IsMaxLevel());
  u.currentLevel = 3;
  EXPECT_TRUE(u.IsMaxLevel());
}

TEST(UpgradePurchase, APaidPurchaseSpendsRaisesAndStoresTheLevel) {
  EconomyLevel e;
  e.Start();
  e.gm().currentMoney = 500;
  // The first argument asks for payment and storing, the second marks an ad grant. The price of
  // level 0 is 100, and bonusPower lifts the magnet's power from 10 to 11.
  e.power.Upgrade(true, false);
  EXPECT_FLOAT_EQ(e.gm().currentMoney, 400);
  EXPECT_EQ(e.power.currentLevel, 1);
  EXPECT_EQ(e.store().GetInt("power", -1), 1);
  EXPECT_FLOAT_EQ(e.gm().power, 11) << "the effect follows";
}

TEST(UpgradePurchase, AReplayNeverSpendsNorStores) {
  EconomyLevel e;
  e.Start();
  e.gm().currentMoney = 500;
  // Without payment the level and its effect still rise, but only in memory. If a replay stored
  // its level too, the saved count could change just by starting a level.
  e.power.Upgrade(false, false);
  EXPECT_FLOAT_EQ(e.gm().currentMoney, 500);
  EXPECT_EQ(e.power.currentLevel, 1);
  EXPECT_EQ(e.store().GetInt("power", -1), -1);
}

TEST(UpgradePurchase, AnAdGrantPaysAThirdAndLogsIt) {
  EconomyLevel e;
  e.Start();
  // The ad price is 100 / 3 = 33.33, which 10 does not cover either. The grant goes through all
  // the same, and spending stops at 0 instead of going negative.
  e.gm().currentMoney = 10;  // short of the full 100
  e.power.Upgrade(true, true);
  EXPECT_EQ(e.power.currentLevel, 1);
  EXPECT_FLOAT_EQ(e.gm().currentMoney, 0);
  const auto& lines = e.lw().log().lines();
  // Looks for the complete line, so the wording, the capitalised True and the price with all its
  // float digits must stay as they are.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Upgrade isSpendMoney: True : isAdReward: True : 33.333332"),
            lines.end());
}

TEST(UpgradePurchase, TheGuardRefusesAPaidPurchaseThePlayerCannotAfford) {
  EconomyLevel e;
  e.Start();
  e.gm().currentMoney = 19;  // below every price (the cheapest is 20)
  // Called through the base type, so each asset's own guard runs. Fuel is refused for its price
  // and not for a full tank, as the level starts with 10 of 30.
  for (soUpgrade* u : std::initializer_list<soUpgrade*>{&e.power, &e.length, &e.fuel, &e.size,
                                                        &e.multi, &e.tank}) {
    u->Upgrade(true, false);
    EXPECT_EQ(u->currentLevel, 0) << u->upgradeName;
  }
  // All six share one level and its money, so a single check after the loop shows that none of
  // them spent anything.
  EXPECT_FLOAT_EQ(e.gm().currentMoney, 19);
}

TEST(UpgradePurchase, OnlyTheSizeUpgradeRefusesAnAdGrantOutOfReach) {
  EconomyLevel e;
  e.Start();
  e.gm().currentMoney = 0;
  // Size checks the money for an ad grant as well, so with none it keeps its level and the magnet
  // stays at scale 1. Length lets the same grant through.
  e.size.Upgrade(true, true);
  EXPECT_EQ(e.size.currentLevel, 0);
  EXPECT_FLOAT_EQ(e.gm().magnetScale, 1);
  e.length.Upgrade(true, true);
  EXPECT_EQ(e.length.currentLevel, 1);
}

TEST(FuelUpgrade, SoldOutExactlyWhileTheTankIsFullAtAnyLevel) {
  EconomyLevel e;
  e.Start();
  // A maximum of 0 would make an ordinary upgrade sold out at level 0. Fuel ignores it and looks
  // only at the gas.
  e.fuel.maxLevel = 0;
  e.gm().currentGas = 29.9f;
  EXPECT_FALSE(e.fuel.IsMaxLevel());
  e.gm().currentGas = 30;
  EXPECT_TRUE(e.fuel.IsMaxLevel());
  e.gm().currentGas = 25;
  // 25 + 10 would be 35, so the refill stops at the tank's 30.
  e.fuel.Upgrade(false, false);
  EXPECT_EQ(e.gm().currentGas, 30) << "the rest of the refill is lost";
}

TEST(UpgradeReplay, StartUpGivesTheStartValuesPlusTheStoredPurchases) {
  EconomyLevel e;
  // Start() reads these counts and applies each asset's effect once per stored level, so they must
  // be in the store before it runs.
  e.store().SetInt("power", 2);
  e.store().SetInt("gasTank", 1);
  e.store().SetInt("multi", 2);
  e.Start();
  scrGameManager& g = e.gm();
  // Two power levels give 10 + 2 x 1 = 12, a magnet scale of 1 + 2 x 0.2 = 1.4 and a weight limit
  // raised by 2. One tank level gives 30 + 5 = 35, and two multiplier levels give 1 + 2 x 0.5 = 2.
  EXPECT_FLOAT_EQ(g.power, 12);
  EXPECT_FLOAT_EQ(g.magnet->power, 12);
  EXPECT_NEAR(g.gasSpendingSpeed, 0.6f, 1e-6f);
  EXPECT_NEAR(g.magnetScale, 1.4f, 1e-6f);
  EXPECT_FLOAT_EQ(g.magnet->itemWeightLimit, 7);
  EXPECT_FLOAT_EQ(g.maxFuelLevel, 35);
  EXPECT_FLOAT_EQ(g.moneyMultiplier, 2);
  EXPECT_EQ(g.moneyDisplayerDeviceText->text, "2X");
  EXPECT_EQ(e.power.currentLevel, 2);
  EXPECT_EQ(e.Entry(e.power).levelDisplayer->text, "2");
  // Prices follow the replayed levels: 100 + 2 x 50 = 200 for power and 1000 + 250 = 1250 for the
  // tank.
  EXPECT_EQ(e.Entry(e.power).costDisplayer->text, "200$");
  EXPECT_EQ(e.Entry(e.tank).costDisplayer->text, "1.25K$");
  EXPECT_FLOAT_EQ(g.currentMoney, 0) << "replays are free";
}

TEST(UpgradeReplay, InLevelUpgradesResetAfterAWinAndStayAfterALossPermanentOnesStay) {
  for (bool win : {true, false}) {
    EconomyLevel e;
    e.store().SetInt("power", 1);
    e.store().SetInt("gasTank", 1);
    e.Start();
    ASSERT_FLOAT_EQ(e.gm().power, 11);
    if (win)
      e.gm().Win();
    else
      e.gm().LoseButton();
    e.Step(0.1f);
    // After a win this moves on to level index 1, after a loss it plays index 0 again. The two
    // frames that follow let the new level start and replay what is still stored.
    e.gm().Restart();
    e.Frame();
    e.Frame();
    EXPECT_EQ(e.world().activeSceneIndex(), win ? 1 : 0);
    // After a win the power is back at 10 because its stored level is gone, while a loss keeps the
    // level and so replays it to 11.
    EXPECT_FLOAT_EQ(e.gm().power, win ? 10 : 11) << win;
    EXPECT_EQ(e.power.currentLevel, win ? 0 : 1);
    EXPECT_FLOAT_EQ(e.gm().maxFuelLevel, 35) << "the permanent tank stays";
    EXPECT_EQ(e.store().GetInt("gasTank", -1), 1);
  }
}

TEST(LengthUpgrade, EachLevelClosesHalfTheGapToTheFullReach) {
  EconomyLevel e;
  e.Start();
  e.gm().currentMoney = 1000;
  // The full reach is 2 and percent is 0.5, so from 0 the steps are 1, 0.5 and 0.25. The reach
  // comes closer to 2 with each purchase without passing it.
  for (float reach : {1.0f, 1.5f, 1.75f}) {
    e.length.Upgrade(true, false);
    EXPECT_FLOAT_EQ(e.gm().GetLengthScale(), reach);
  }
  // The reach of 1.75 is split: the arm takes the first 1 and the hand the remaining 0.75.
  EXPECT_FLOAT_EQ(e.gm().magnetController->armExtensionLimit, 1);
  EXPECT_FLOAT_EQ(e.gm().magnetController->handExtensionLimit, 0.75f);
}

TEST(SizeUpgrade, AddsItsStepAndTheScaleStopsAtTwoAndAHalf) {
  EconomyLevel e;
  e.Start();
  e.gm().currentMoney = 1000;
  // Adds the step of 1.3 to the starting scale of 1. A second step would reach 3.6, so the cap of
  // 2.5 applies.
  e.size.Upgrade(true, false);
  EXPECT_NEAR(e.gm().GetMagnetScale(), 2.3f, 1e-5f);
  e.size.Upgrade(true, false);
  EXPECT_FLOAT_EQ(e.gm().GetMagnetScale(), 2.5f);
}

}  // namespace
}  // namespace mp::test
