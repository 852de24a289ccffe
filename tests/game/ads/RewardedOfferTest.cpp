// Rewarded offers: the game-over offer button's half-second busy sequence and its log line,
// the availability query, and the grants of the game-over and upgrade offers.
#include <gtest/gtest.h>

#include "support/LevelWorld.h"

namespace mp::test {
namespace {

// Both keys are written before Start, so the level finds them already stored when it loads. For
// level 3 they are "lvl3attempt" and "3"; the separate key "lvl3" is left unset.
void QuietLevel(LevelWorld& lw, int level) {
  lw.store().SetInt("lvl" + std::to_string(level) + "attempt", 1);
  lw.store().SetInt(std::to_string(level), 1);
  lw.Start(level);
}

// ------------------------------------------------------------ the offer button

TEST(OfferButton, PressesDuringTheHalfSecondAreIgnored) {
  // A press is judged by the log, not by Click: the second click still lands on the button and
  // returns true, but adds no second line while failAdCoroutine is set.
  LevelWorld lw;
  QuietLevel(lw, 3);
  lw.gm().currentPoint = 90;
  lw.gm().pointRequiredForLevel = 100;
  lw.gm().LoseButton();
  lw.Step(2.1f);  // the count-up has made the button pressable
  GameObject& button = lw.Obj("Canvas/GameOverPanel/FailAdsButton");
  const std::string line = "FailAdCor RV_FillTank currentRewardType FillTank";
  ASSERT_TRUE(UiEvents(lw.world()).Click(button));
  EXPECT_TRUE(lw.gm().failAdCoroutine);
  lw.Step(0.2f);
  ASSERT_TRUE(UiEvents(lw.world()).Click(button));
  EXPECT_EQ(lw.log().Count(line), 1);
  // This makes 0.2 + 0.25 = 0.45 s since the first press, and the next step 0.55 s, so the checks
  // fall on either side of the half second.
  lw.Step(0.25f);
  EXPECT_TRUE(lw.gm().failAdCoroutine) << "still busy just before half a second";
  lw.Step(0.1f);
  EXPECT_FALSE(lw.gm().failAdCoroutine) << "five waits of 0.1 s, then idle";
  ASSERT_TRUE(UiEvents(lw.world()).Click(button));
  EXPECT_EQ(lw.log().Count(line), 2);
}

TEST(OfferButton, PlacementNameFollowsTheOffer) {
  struct Case {
    RewardTypeEnum type;
    const char* line;
  };
  for (Case c :
       {Case{RewardTypeEnum::FillTank, "FailAdCor RV_FillTank currentRewardType FillTank"},
        Case{RewardTypeEnum::GetTriple, "FailAdCor RV_GetTriple currentRewardType GetTriple"},
        Case{RewardTypeEnum::Null, "FailAdCor NULL currentRewardType NULL"},
        Case{RewardTypeEnum::Upgrade, "FailAdCor NULL currentRewardType Upgrade"},
        Case{RewardTypeEnum::PermaUpgrade, "FailAdCor NULL currentRewardType PermaUpgrade"}}) {
    // A fresh world for each case starts with an empty log and an idle button, so one offer's busy
    // half second can't swallow the next one's press.
    LevelWorld lw;
    QuietLevel(lw, 3);
    lw.gm().currentRewardType = c.type;
    // Called by name on the HUD, so no loss or count-up is needed first. The two upgrade offers
    // log the placement NULL but keep their own reward type names.
    World::CallOperation(lw.hud(), "WatchFailAdButton");
    EXPECT_EQ(lw.log().Count(c.line), 1) << c.line;
  }
}

// This holds under the default service, which only logs; with AdServiceEnum::Test the same query
// is true for RV_FillTank.
TEST(OfferButton, NoVideoIsEverAvailable) {
  LevelWorld lw;
  QuietLevel(lw, 3);
  for (const char* name : {"RV_FillTank", "RV_GetTriple", "NULL", "", "with spaces in it"})
    EXPECT_FALSE(lw.gm().IsRewardedAdAvalible(name)) << name;
}

// ------------------------------------------------------------ the grants

TEST(OfferGrant, TripleMoneyStoresAndReloadsTheLevel) {
  LevelWorld lw;
  QuietLevel(lw, 3);
  lw.gm().gainedMoney = 100;
  lw.gm().currentMoney = 1000;
  lw.gm().LoseButton();
  ASSERT_EQ(lw.gm().currentRewardType, RewardTypeEnum::GetTriple);
  World::CallOperation(lw.gm(), "GetRewardedAdBonus");
  // The stored balance is 1000 + 2 * 100 = 1200.
  EXPECT_EQ(lw.store().GetFloat("Money", 0), 1200);
  EXPECT_EQ(Tweens().ActiveCount(), 0) << "the restart killed the tweens";
  // The grant only leaves a load pending. The Ref turns false once the next frame has replaced the
  // old manager, which proves a real reload even though the scene index is 3 before and after.
  Ref<scrGameManager> old = &lw.gm();
  lw.Frame();
  EXPECT_FALSE(old);
  EXPECT_EQ(lw.world().activeSceneIndex(), 3);
  lw.Frame();
  EXPECT_EQ(lw.gm().currentMoney, 1200);
}

TEST(OfferGrant, FillTankCountsTheVideoUnderTheLevelNumber) {
  struct Case {
    bool wonBefore;
    const char* key;
  };
  for (Case c : {Case{false, "ads_watched_to_continue5"}, Case{true, "ads_watched_to_continue7"}}) {
    LevelWorld lw;
    if (c.wonBefore) lw.store().SetInt("lvl5", 1);
    // Stored in both cases, so the key's suffix shows which number was used: the level's own 5
    // before a win, this count of 7 after one.
    lw.store().SetInt("complatedLevelCount", 7);
    QuietLevel(lw, 5);
    lw.gm().currentRewardType = RewardTypeEnum::FillTank;
    lw.gm().GetRewardedAdBonus();
    // A second grant must add to the stored count, not write 1 again. Neither grant reloads the
    // scene, unlike the triple money offer.
    lw.gm().GetRewardedAdBonus();
    EXPECT_EQ(lw.store().GetInt(c.key, 0), 2) << c.key;
    EXPECT_FALSE(lw.world().isLoadPending());
  }
}

TEST(OfferGrant, OtherOffersGrantNothing) {
  for (RewardTypeEnum type :
       {RewardTypeEnum::Null, RewardTypeEnum::Upgrade, RewardTypeEnum::PermaUpgrade}) {
    LevelWorld lw;
    QuietLevel(lw, 3);
    lw.gm().currentRewardType = type;
    // Neither sum is zero, so a triple payout granted by mistake would show in the balance.
    lw.gm().currentMoney = 50;
    lw.gm().gainedMoney = 10;
    lw.gm().GetRewardedAdBonus();
    EXPECT_EQ(lw.gm().currentMoney, 50);
    EXPECT_FALSE(lw.store().HasKey("Money"));
    EXPECT_FALSE(lw.world().isLoadPending());
    EXPECT_FALSE(lw.store().HasKey("ads_watched_to_continue3"));
  }
}

TEST(OfferGrant, UpgradeOffersBuyAtTheAdPriceOrDoNothingWhenEmpty) {
  LevelWorld lw;
  QuietLevel(lw, 3);
  // The call list is static and may still hold entries from an earlier test.
  FakeUpgrade::Calls().clear();
  // No offer is set yet, so both grants must return without buying.
  lw.gm().GetAdReward();
  lw.gm().GetAdPermaReward();
  EXPECT_TRUE(FakeUpgrade::Calls().empty());
  lw.gm().currentAdReward = &lw.inLevelA;
  lw.gm().currentAdPermaReward = &lw.perma;
  World::CallOperation(lw.gm(), "GetAdReward");
  World::CallOperation(lw.gm(), "GetAdPermaReward");
  EXPECT_EQ(FakeUpgrade::Calls(), (std::vector<std::string>{"power spend ad", "gasTank spend ad"}));
}

}  // namespace
}  // namespace mp::test
