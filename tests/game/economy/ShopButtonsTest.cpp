// The upgrade shop's buttons: price, level, size and tint at every refresh, the press with
// its grow animation and busy flag, "MAX" for sold-out upgrades and a full tank, the ad icon,
// the panel toggle and the periodic refresh.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/economy/EconomyLevel.h"

namespace mp::test {
namespace {

const vec3 kNormal{1.18f, 1.2f, 1};
// The normal size times 0.9 in width and height, 1.18 x 0.9 = 1.062 and 1.2 x 0.9 = 1.08, with the
// depth kept at 1.
const vec3 kSmall{1.062f, 1.08f, 1};
const vec4 kWhite{1, 1, 1, 1};
const vec4 kGrey{0xDE / 255.0f, 0xDE / 255.0f, 0xDE / 255.0f, 1};

// Compares within a small tolerance, since the scales come out of float arithmetic and would not
// match these constants bit for bit.
void ExpectVec(vec3 a, vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST(ShopRefresh, AtExactlyThePriceNormalAndWhiteHalfShortSmallAndGrey) {
  struct Case {
    float money;
    vec3 scale;
    vec4 tint;
  };
  // The size upgrade costs 150 at every level, because its per-level cost is 0. Having exactly the
  // price counts as affordable.
  for (Case c : {Case{150, kNormal, kWhite}, Case{149.5f, kSmall, kGrey}}) {
    EconomyLevel e;
    e.Start();
    e.gm().currentMoney = c.money;
    // Called directly so that the result does not depend on when the periodic refresh runs. It
    // reads currentMoney, which is why the store is left alone here.
    e.gm().HandleUpgradeButtons();
    EXPECT_EQ(e.Entry(e.size).costDisplayer->text, "150$");
    ExpectVec(e.Holder(e.size).localScale(), c.scale);
    EXPECT_EQ(e.Tint(e.size).color, c.tint) << c.money;
  }
}

TEST(ShopRefresh, SoldOutShowsMaxSmallAndGreyAndItsPressDoesNothing) {
  EconomyLevel e;
  e.multi.maxLevel = 1;
  e.Start();
  e.gm().currentMoney = 10000;
  // Buys the single level allowed, which takes 200 of the 10000. The money left would cover
  // another, so the small grey button can only come from the sold-out state.
  e.multi.Upgrade(true, false);
  e.gm().HandleUpgradeButtons();
  EXPECT_EQ(e.Entry(e.multi).costDisplayer->text, "MAX");
  ExpectVec(e.Holder(e.multi).localScale(), kSmall);
  EXPECT_EQ(e.Tint(e.multi).color, kGrey);
  // Read after the purchase above, so that only a charge made by the press would show up.
  float money = e.gm().currentMoney;
  e.Press(e.multi);
  e.Step(0.3f);
  EXPECT_EQ(e.multi.currentLevel, 1);
  EXPECT_EQ(e.gm().currentMoney, money);
}

TEST(ShopRefresh, TheFuelRefillShowsMaxWhileTheTankIsFullAndItsPriceOtherwise) {
  EconomyLevel e;
  e.Start();
  e.gm().currentMoney = 100;
  // 30 is the starting tank size. For fuel, "MAX" depends on the gas and not on a level, so
  // burning half a unit brings the price back.
  e.gm().currentGas = 30;
  e.gm().HandleUpgradeButtons();
  EXPECT_EQ(e.Entry(e.fuel).costDisplayer->text, "MAX");
  e.gm().currentGas = 29.5f;
  e.gm().HandleUpgradeButtons();
  EXPECT_EQ(e.Entry(e.fuel).costDisplayer->text, "20$");
  ExpectVec(e.Holder(e.fuel).localScale(), kNormal);
}

TEST(ShopRefresh, ThousandsPricesLevelsAndTheAdIconHidden) {
  EconomyLevel e;
  e.tank.baseCost = 1250;
  e.Start();
  // Switched on first, so the check below proves that the refresh itself hides the icon.
  e.Entry(e.tank).adDisplayer->SetActive(true);
  e.gm().HandleUpgradeButtons();
  EXPECT_EQ(e.Entry(e.tank).costDisplayer->text, "1.25K$");
  EXPECT_EQ(e.Entry(e.tank).levelDisplayer->text, "0");
  EXPECT_FALSE(e.Entry(e.tank).adDisplayer->activeSelf());
  EXPECT_EQ(e.Entry(e.tank).adCostDisplayer->text, "") << "nothing writes the ad price";
}

TEST(ShopRefresh, SkippedWhileAPressIsUnderWay) {
  EconomyLevel e;
  e.Start();
  // Stands in for a running press. The refresh leaves while the flag is set, so it cannot
  // overwrite the labels or the scale of a holder that is being animated.
  e.gm().isUpgradeButtonBusy = true;
  e.gm().currentMoney = 1000;
  e.Entry(e.size).costDisplayer->SetText("old");
  e.gm().HandleUpgradeButtons();
  EXPECT_EQ(e.Entry(e.size).costDisplayer->text, "old");
}

TEST(ShopPress, GrowsTheHolderThenBuysAndShowsTheNextLevelAndPrice) {
  EconomyLevel e;
  // Stored before Start(), which replays it, so the upgrade opens at level 2 and costs 100 + 2 x
  // 50 = 200. Buying it leaves 800 and moves the price to 250.
  e.store().SetInt("power", 2);
  e.Start();
  e.gm().currentMoney = 1000;
  ASSERT_TRUE(e.Press(e.power));
  EXPECT_TRUE(e.gm().isUpgradeButtonBusy);
  EXPECT_EQ(e.power.currentLevel, 2) << "not before the animation ends";
  // Halfway through the tenth-of-a-second animation: the holder has grown, but nothing has been
  // bought yet.
  e.Step(0.05f);
  EXPECT_GT(e.Holder(e.power).localScale().x, kNormal.x);
  e.Step(0.1f);
  EXPECT_FALSE(e.gm().isUpgradeButtonBusy);
  EXPECT_EQ(e.power.currentLevel, 3);
  EXPECT_EQ(e.store().GetInt("power", -1), 3);
  EXPECT_FLOAT_EQ(e.gm().currentMoney, 800);
  EXPECT_EQ(e.Entry(e.power).levelDisplayer->text, "3");
  EXPECT_EQ(e.Entry(e.power).costDisplayer->text, "250$");
  // The refresh after the purchase puts the holder back to normal size, since 800 still covers the
  // next price of 250.
  ExpectVec(e.Holder(e.power).localScale(), kNormal);
  EXPECT_GE(e.gm().uiSoundEffect->playCount, 1) << "the in-level press clicks";
}

TEST(ShopPress, TwoPressesWithinATenthOfASecondBuyOnlyTheFirst) {
  EconomyLevel e;
  e.Start();
  e.gm().currentMoney = 1000;
  e.Press(e.power);
  e.Step(0.05f);
  // The first press still holds the busy flag, so this one is dropped and not queued: waiting
  // another 0.3 s does not buy it, although the money would cover both.
  e.Press(e.size);
  e.Step(0.3f);
  EXPECT_EQ(e.power.currentLevel, 1);
  EXPECT_EQ(e.size.currentLevel, 0);
  EXPECT_FLOAT_EQ(e.gm().currentMoney, 900);
}

TEST(ShopPress, TooExpensiveDoesNothingAndGivesNoSound) {
  EconomyLevel e;
  e.Start();
  // One short of the price of 100. The play count is taken just before the press, so earlier
  // sounds do not matter.
  e.gm().currentMoney = 99;
  int clicks = e.gm().uiSoundEffect->playCount;
  e.Press(e.power);
  e.Step(0.3f);
  EXPECT_EQ(e.power.currentLevel, 0);
  EXPECT_FALSE(e.gm().isUpgradeButtonBusy);
  EXPECT_EQ(e.gm().uiSoundEffect->playCount, clicks);
}

TEST(ShopPress, APermanentPressBuysWithoutAClick) {
  EconomyLevel e;
  e.Start();
  e.gm().currentMoney = 2000;
  // The tank's button sits in the permanent panel, so the panel must be open for the press to
  // reach it. The play count is read after the toggle to leave out a sound the toggle might make.
  e.hud().PermaUpgradePanelToggle();
  int clicks = e.gm().uiSoundEffect->playCount;
  ASSERT_TRUE(e.Press(e.tank));
  e.Step(0.2f);
  EXPECT_EQ(e.tank.currentLevel, 1);
  EXPECT_FLOAT_EQ(e.gm().maxFuelLevel, 35);
  EXPECT_FLOAT_EQ(e.gm().currentMoney, 1000);
  EXPECT_EQ(e.gm().uiSoundEffect->playCount, clicks);
}

TEST(ShopPress, WithoutAParentTheSelectedButtonBuysAtOnce) {
  EconomyLevel e;
  e.Start();
  e.gm().currentMoney = 1000;
  GameObject& loose = e.world().CreateObject("Loose");
  // The handler finds the pressed button through the event system's selection. This object has no
  // parent, so there is no holder to animate: the purchase happens inside the call, with no Step()
  // and no busy flag left behind.
  UiEvents(e.world()).SetSelected(&loose);
  e.hud().GetUpgradeFromButton(&e.size);
  EXPECT_EQ(e.size.currentLevel, 1);
  EXPECT_FALSE(e.gm().isUpgradeButtonBusy);
  EXPECT_EQ(e.Entry(e.size).levelDisplayer->text, "1");
}

TEST(ShopPanels, TheToggleSwitchesBetweenTheTwoPanels) {
  EconomyLevel e;
  e.Start();
  ASSERT_TRUE(e.hud().OutGameUI->activeSelf());
  e.hud().PermaUpgradePanelToggle();
  EXPECT_TRUE(e.hud().permaUpgradeUI->activeSelf());
  EXPECT_FALSE(e.hud().OutGameUI->activeSelf());
  e.hud().PermaUpgradePanelToggle();
  EXPECT_FALSE(e.hud().permaUpgradeUI->activeSelf());
  EXPECT_TRUE(e.hud().OutGameUI->activeSelf());
}

TEST(ShopPanels, WhileThePermanentPanelIsOpenItsButtonsWaitForAPurchase) {
  EconomyLevel e;
  e.Start();
  e.hud().PermaUpgradePanelToggle();
  e.Step(0.5f);
  // Enough for the tank at 1000, but the holder keeps the small size it got when there was no
  // money, since the periodic refresh leaves it alone while this panel is open.
  e.gm().currentMoney = 5000;
  e.Step(1);
  ExpectVec(e.Holder(e.tank).localScale(), kSmall);
  e.hud().PermaUpgradePanelToggle();
  // Half a second is enough for the periodic refresh to come round once the panel is closed.
  e.Step(0.5f);
  ExpectVec(e.Holder(e.tank).localScale(), kNormal);  // the periodic refresh runs again
}

}  // namespace
}  // namespace mp::test
