// Points, money and gas on the game manager: credits through the multipliers, scores after
// the level is over, the progress tween and win check, spending, the money label, gas
// burning with the warning and the loss, the refill to continue and the colour mark-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "game/common/MoneyText.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

// Matches whole lines, so a log line that only contains the text is not counted.
int Count(const Log& log, const std::string& line) {
  int n = 0;
  for (const std::string& l : log.lines()) n += l == line;
  return n;
}

TEST(Scoring, CreditsHalfThePointsTimesEveryMultiplierAndStoresTheMoney) {
  struct Case {
    float gaining, multiplier;
    int bonus;
    float expected;
  };
  // Each expected value is half of the 3 points times the three factors: 1.5 x 10 x 1 x 2 = 30,
  // 1.5 x 10 x 1.5 x 2 = 45, 1.5 x 10 x 2 x 3 = 90 and 1.5 x 4 x 1 x 1 = 6.
  for (Case c : {Case{10, 1, 2, 30}, Case{10, 1.5f, 2, 45}, Case{10, 2, 3, 90}, Case{4, 1, 1, 6}}) {
    LevelWorld lw;
    lw.Start();
    lw.gm().gainingMoneyMultiplier = c.gaining;
    lw.gm().moneyMultiplier = c.multiplier;
    lw.gm().gainingMoneyMultiplierBonus = c.bonus;
    // Starting from 5 tells the two totals apart: gainedMoney holds the credit alone, while
    // currentMoney and the store hold 5 plus the credit.
    lw.gm().currentMoney = 5;
    lw.gm().GetPoint(3, 3);
    EXPECT_FLOAT_EQ(lw.gm().currentPoint, 3);
    EXPECT_FLOAT_EQ(lw.gm().gainedMoney, c.expected);
    EXPECT_FLOAT_EQ(lw.gm().currentMoney, 5 + c.expected);
    EXPECT_FLOAT_EQ(lw.store().GetFloat("Money", -1), 5 + c.expected);
    EXPECT_EQ(lw.hud().moneyDisplayer->text, MoneyText(5 + c.expected));
  }
}

// Junk worth more than a float holds, or money near the float's limit: a credit whose result
// would not be finite is refused with a log line and the totals and the store stay as they
// were, so money never becomes inf or NaN for good.
TEST(Scoring, CreditsThatWouldNotBeFiniteAreRefusedAndLogged) {
  // Just under the largest float (about 3.4e38), so it is a valid amount itself but doubling it,
  // or adding 1e38 to it, overflows.
  constexpr float kBig = 3e38f;
  struct Case {
    const char* name;
    float money, points, gained;  // before
    std::function<void(scrGameManager&)> act;
    float moneyAfter, pointsAfter;
    std::string refused;  // the start of the log line
  };
  // Points and money are checked separately. With the level's default factors a score is worth ten
  // times its points, so 1e37 asks for 1e38, which does not fit on top of 3e38, yet the points
  // still count. In the demolish case the points are refused while the second argument, 1, still
  // pays 10 and takes the money from 5 to 15.
  const Case cases[] = {
      {"score credit beyond a float", 5, 0, 0, [](scrGameManager& gm) { gm.GetPoint(kBig, kBig); },
       5, kBig, "economy: refusing a money credit of inf to 5"},
      {"money near the limit", kBig, 0, 0, [](scrGameManager& gm) { gm.GetPoint(1e37f, 1e37f); },
       kBig, 1e37f, "economy: refusing a money credit of 1e+38 to 3e+38"},
      {"points near the limit", 5, kBig, 0,
       [](scrGameManager& gm) { gm.GetPointFromDemolish(kBig, 1); }, 15, kBig,
       "economy: refusing a points credit of 3e+38 to 3e+38"},
      {"triple money beyond a float", 5, 0, 2e38f,
       [](scrGameManager& gm) {
         // The payout depends on the reward type, so it is set before the call. The bonus is
         // worked out from gainedMoney, and 2e38 overflows as soon as it is multiplied.
         gm.currentRewardType = RewardTypeEnum::GetTriple;
         gm.GetRewardedAdBonus();
       },
       5, 0, "economy: refusing a money credit of inf to 5"},
      {"gas refill of inf", 5, 0, 0,
       [](scrGameManager& gm) { gm.GetBonusGas(std::numeric_limits<float>::infinity()); }, 5, 0,
       "economy: refusing a gas credit of inf to 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelWorld lw;
    lw.Start();
    // The store starts with the same amount as the field, so the check at the end shows that a
    // refusal writes neither of them.
    lw.store().SetFloat("Money", c.money);
    lw.gm().currentMoney = c.money;
    lw.gm().currentPoint = c.points;
    lw.gm().gainedMoney = c.gained;
    c.act(lw.gm());
    // Compared exactly, not within a tolerance, because a refused credit must leave the value as
    // it was.
    EXPECT_EQ(lw.gm().currentMoney, c.moneyAfter);
    EXPECT_EQ(lw.gm().currentPoint, c.pointsAfter);
    EXPECT_TRUE(std::isfinite(lw.gm().gainedMoney));
    EXPECT_TRUE(std::isfinite(lw.gm().currentGas));
    EXPECT_EQ(lw.store().GetFloat("Money", -1), c.moneyAfter);
    int refused = 0;
    // rfind with position 0 is a starts-with test, so the rest of the log line may vary. The count
    // must be exactly one: a credit that logs twice fails as well.
    for (const std::string& line : lw.log().lines()) refused += line.rfind(c.refused, 0) == 0;
    EXPECT_EQ(refused, 1) << lw.log().lines().back();
  }
}

TEST(Scoring, DemolishScoresTheSameWay) {
  LevelWorld lw;
  lw.Start();
  // The default factors give 3 / 2 x 20 = 30, the same as GetPoint pays for 3 points.
  lw.gm().GetPointFromDemolish(3, 3);
  EXPECT_FLOAT_EQ(lw.gm().currentPoint, 3);
  EXPECT_FLOAT_EQ(lw.gm().gainedMoney, 30);
}

TEST(Scoring, ScoresAfterTheGameIsOverAreIgnored) {
  LevelWorld lw;
  lw.Start();
  // Sets only the flag, so the refusal below comes from isGameOver and not from other effects of a
  // win or loss.
  lw.gm().isGameOver = true;
  lw.gm().GetPoint(3, 3);
  EXPECT_EQ(lw.gm().currentPoint, 0);
  EXPECT_EQ(lw.gm().currentMoney, 0);
  // The fallback of -1 can be told from a stored 0, so this shows that the key was not written at
  // all.
  EXPECT_EQ(lw.store().GetFloat("Money", -1), -1) << "nothing stored";
}

TEST(Scoring, TwoScoresWithinHalfASecondBothTweenAndTheBarEndsAtTheSum) {
  LevelWorld lw;
  lw.plan(0).junkPoints = {100};  // goal 95
  lw.Start();
  lw.gm().GetPoint(10, 10);
  lw.Step(0.2f);
  lw.gm().GetPoint(20, 20);
  lw.Step(0.1f);
  // The first tween is now 0.3 s old and the second 0.1 s, so the bar must lie strictly between
  // the start and the sum of 30.
  float mid = lw.hud().progressBar->value;
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 30);
  // Each tween lasts half a second. At 0.9 s in total both have ended, the later one at 0.7 s, and
  // 30 points are still short of the goal, so no win follows.
  lw.Step(0.6f);
  EXPECT_FLOAT_EQ(lw.hud().progressBar->value, 30);
  EXPECT_NE(lw.gm().currentCondition, TriggerCondition::onWin);
}

TEST(Scoring, ReachingTheGoalExactlyWinsWhenTheTweenEnds) {
  LevelWorld lw;
  lw.plan(0).junkPoints = {20};
  lw.Start();
  // Setting the goal directly keeps the rounding of a derived goal out of the comparison: 19
  // points against 19 must be enough.
  lw.gm().pointRequiredForLevel = 19;  // exactly reachable
  lw.gm().GetPoint(19, 19);
  EXPECT_NE(lw.gm().currentCondition, TriggerCondition::onWin) << "not before the tween ends";
  // The steps to 0.45 s and then 0.55 s bracket the end of the half-second tween, where the win
  // check runs.
  lw.Step(0.45f);
  EXPECT_NE(lw.gm().currentCondition, TriggerCondition::onWin);
  lw.Step(0.1f);
  EXPECT_EQ(lw.gm().currentCondition, TriggerCondition::onWin);
}

TEST(Scoring, ATweenEndingAfterALossStillCallsWin) {
  LevelWorld lw;
  lw.plan(0).junkPoints = {20};
  lw.Start();
  lw.gm().GetPoint(19, 19);
  // The loss does not cancel the running tween. Its end still runs the win check, and the
  // condition ends as onWin.
  lw.gm().LoseButton();
  lw.Step(0.6f);
  EXPECT_EQ(lw.gm().currentCondition, TriggerCondition::onWin) << "Win decides what happens";
}

TEST(Coins, MoneyExchangeCreditsButDropsNoCoinAndTheSpawnCounterCountsCoins) {
  for (bool exchange : {false, true}) {
    LevelWorld lw;
    // The flags go in through the plan, so they are in place before the level starts.
    lw.plan(0).setUp = [&](scrGameManager& g) {
      g.isGoldCoinSpawnOn = true;
      g.moneyExchange = exchange;
      g.moneyTextSpawnRate = 3;
    };
    lw.Start();
    lw.gm().GetPoint(1, 1);
    EXPECT_FLOAT_EQ(lw.gm().gainedMoney, 10);
    // moneyTextSpawnRate serves as the counter here: a dropped coin takes it from 3 to 4, and with
    // moneyExchange on it stays at 3 although the same 10 is credited.
    EXPECT_FLOAT_EQ(lw.gm().moneyTextSpawnRate, exchange ? 3 : 4) << exchange;
  }
}

TEST(Spending, NeverBelowZeroAndTheSignIsIgnored) {
  struct Case {
    float have, cost, left;
  };
  // The cost is taken by its size: 30 - 50 stops at 0, and -20 spends 20 and leaves 10. A cost of
  // 0 still writes the current 30 to the store.
  for (Case c : {Case{30, 50, 0}, Case{30, -20, 10}, Case{30, 30, 0}, Case{30, 0, 30}}) {
    LevelWorld lw;
    lw.Start();
    lw.gm().currentMoney = c.have;
    lw.gm().gainedMoney = 7;
    lw.gm().SpendMoney(c.cost);
    EXPECT_FLOAT_EQ(lw.gm().currentMoney, c.left) << c.cost;
    EXPECT_FLOAT_EQ(lw.store().GetFloat("Money", -1), c.left);
    EXPECT_FLOAT_EQ(lw.gm().gainedMoney, 7) << "spending leaves the earned money alone";
  }
}

TEST(Spending, IsHaveMoneyAcceptsAnEqualAmount) {
  LevelWorld lw;
  lw.Start();
  lw.gm().currentMoney = 150;
  EXPECT_TRUE(lw.gm().IsHaveMoney(150));
  // 150 covers both -5 and 5, so this shows only that a negative amount is accepted, not how its
  // sign is read.
  EXPECT_TRUE(lw.gm().IsHaveMoney(-5));
  EXPECT_FALSE(lw.gm().IsHaveMoney(150.5f));
}

TEST(MoneyLabel, ThousandsFollowTheStoreAndSmallAmountsFollowTheCurrentMoney) {
  LevelWorld lw;
  lw.Start();
  // The stored amount picks the format. At 2500 the label is built from the store and the 10 in
  // currentMoney is not shown, so code that changes the money must store it before calling
  // DisplayMoney.
  lw.store().SetFloat("Money", 2500);
  lw.gm().currentMoney = 10;
  lw.gm().DisplayMoney();
  EXPECT_EQ(lw.hud().moneyDisplayer->text, "$2.50K");
  // With 999 stored the label uses currentMoney, drops the fraction and does not shorten it, even
  // though 12345 is itself in the thousands.
  lw.store().SetFloat("Money", 999);
  lw.gm().currentMoney = 12345.6f;
  lw.gm().DisplayMoney();
  EXPECT_EQ(lw.hud().moneyDisplayer->text, "$12345");
}

TEST(Gas, BurnsBySpeedTimesFrameTimeAndWarnsAtOnePointFive) {
  LevelWorld lw;
  lw.Start();
  lw.gm().currentGas = 1.6f;
  // A frame lasts 1/60 s, so a speed of 12 burns 0.2 per call. 1.6 falls to 1.4, past the warning
  // limit but far from empty.
  lw.gm().gasSpendingSpeed = 0.2f * 60;  // 0.2 per frame
  lw.gm().SpendGas();
  EXPECT_NEAR(lw.gm().currentGas, 1.4f, 1e-5f);
  EXPECT_TRUE(lw.hud().alertSymbol->activeSelf());
  EXPECT_NEAR(lw.hud().gasBar->value, 1.4f, 1e-5f);
  EXPECT_NE(lw.gm().currentCondition, TriggerCondition::onLose);
}

TEST(Gas, AboveOnePointFiveNoWarning) {
  LevelWorld lw;
  lw.Start();
  lw.gm().currentGas = 1.6f;
  // Burns 0.05 in the frame and leaves 1.55, just above the limit.
  lw.gm().gasSpendingSpeed = 0.05f * 60;
  lw.gm().SpendGas();
  EXPECT_FALSE(lw.hud().alertSymbol->activeSelf());
}

TEST(Gas, RunningOutLosesOnceAndShowsZero) {
  LevelWorld lw;
  lw.Start();
  lw.gm().currentGas = 0.2f;
  lw.gm().gasSpendingSpeed = 0.2f * 60;
  lw.gm().SpendGas();
  EXPECT_EQ(lw.gm().currentGas, 0);
  EXPECT_EQ(lw.hud().gasBar->value, 0);
  EXPECT_EQ(lw.gm().currentCondition, TriggerCondition::onLose);
  // Further calls on an empty tank must not start the loss again. The second that follows gives a
  // delayed screen time to be logged, and one line is expected for all three calls.
  lw.gm().SpendGas();
  lw.gm().SpendGas();
  lw.Step(1);
  EXPECT_EQ(Count(lw.log(), "DelayedGameOverScreen"), 1);
}

TEST(Gas, SpendGasOnMagnetChangesNothing) {
  LevelWorld lw;
  lw.Start();
  // The amount passed is ignored: the gas stays at the 10 a level starts with.
  lw.gm().SpendGasOnMagnet(5);
  EXPECT_EQ(lw.gm().currentGas, 10);
}

TEST(Gas, FillTankRefillsHidesTheWarningAndTheLoseScreenAndResumes) {
  LevelWorld lw;
  lw.Start();
  lw.gm().PlayButton();
  lw.Step(2);
  lw.gm().currentGas = 0.1f;
  // A speed of 60 burns 1 per frame, more than the 0.1 left, so this single call loses the level.
  lw.gm().gasSpendingSpeed = 60;
  lw.gm().SpendGas();
  // The lose panel appears after a delay. It has to be open before the refill can be shown to
  // close it.
  lw.Step(1);
  ASSERT_TRUE(lw.hud().gameOverPanel->activeSelf());
  lw.hud().EnableLowGasWarning();
  // The tank grows from 30 to 35 before the refill, so the result proves that FillTank fills to
  // the current maximum and not to the starting one.
  lw.gm().GetGasTank(5);
  lw.gm().FillTank();
  EXPECT_EQ(lw.gm().currentGas, 35);
  EXPECT_FALSE(lw.gm().isGameOver);
  EXPECT_FALSE(lw.hud().alertSymbol->activeSelf());
  EXPECT_FALSE(lw.hud().gameOverPanel->activeSelf());
  // Resuming needs the joystick, the magnet and its controller all switched on again, as clearing
  // isGameOver alone would not give the player control.
  EXPECT_TRUE(lw.gm().magnetController->joystick->gameObject().activeSelf());
  EXPECT_TRUE(lw.gm().magnet->enabled());
  EXPECT_TRUE(lw.gm().magnetController->enabled());
  EXPECT_EQ(lw.hud().gasBar->value, 35);
  EXPECT_TRUE(lw.gm().IsFuelMax());
}

TEST(ColourMarkup, ChannelsBecomeUpperCaseHexAndAlphaIsIgnored) {
  LevelWorld lw;
  lw.Start();
  EXPECT_EQ(lw.gm().GetColouredString("hi", {1, 0, 0, 0.2f}), "<color=#FF0000>hi</color>");
  // Channels are cut down, not rounded: 0.5 x 255 = 127.5 gives 7F (127) and 0.1 x 255 = 25.5
  // gives 19 (25).
  EXPECT_EQ(lw.gm().GetColouredString("x", {0.5f, 0.1f, 1, 1}), "<color=#7F19FF>x</color>");
  // Channels outside 0 to 1 are clamped first, so 2 becomes FF and -1 becomes 00.
  EXPECT_EQ(lw.gm().GetColouredString("y", {2, -1, 0, 1}), "<color=#FF0000>y</color>");
}

}  // namespace
}  // namespace mp::test
