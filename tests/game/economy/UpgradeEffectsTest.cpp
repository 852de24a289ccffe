// The game manager's upgrade effects and what each changes in the level: gas and its bar,
// the tank, the magnet and its wave effect, the crane's reach, the magnet's power and the
// multiplier display.
#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

TEST(GasEffects, ARefillIsCappedAtTheTankAndTheBarSlidesThereInAThirdOfASecond) {
  LevelWorld lw;
  lw.Start();
  lw.gm().currentGas = 25;
  // Writing currentGas does not move the bar, so it is set by hand to give the slide a known
  // start.
  lw.hud().gasBar->SetValue(25);
  lw.gm().GetBonusGas(10);
  // The gas itself jumps to its new value at once, 25 + 10 capped at 30. Only the bar takes time
  // to follow.
  EXPECT_EQ(lw.gm().currentGas, 30);
  lw.Step(0.15f);
  EXPECT_GT(lw.hud().gasBar->value, 25);
  EXPECT_LT(lw.hud().gasBar->value, 30);
  // 0.35 s in total, just past the end of the slide.
  lw.Step(0.2f);
  EXPECT_FLOAT_EQ(lw.hud().gasBar->value, 30);
  // A negative bonus takes gas away but stops at 0, so the amount stays between 0 and the tank
  // size.
  lw.gm().GetBonusGas(-100);
  EXPECT_EQ(lw.gm().currentGas, 0);
}

TEST(GasEffects, ABiggerTankRaisesTheBarMaximumButNotTheGas) {
  LevelWorld lw;
  lw.Start();
  lw.gm().GetGasTank(5);
  EXPECT_EQ(lw.gm().maxFuelLevel, 35);
  EXPECT_EQ(lw.hud().gasBar->maxValue, 35);
  EXPECT_EQ(lw.gm().currentGas, 10);
}

TEST(MagnetSize, CappedAtTwoAndAHalfWidthAndDepthOnlyAndTheWaveRisesEachCall) {
  LevelWorld lw;
  lw.Start();
  scrGameManager& g = lw.gm();
  Transform& wave = *g.waveEffect;
  // The wave's rise adds up from call to call, so the starting height is kept to measure the
  // difference.
  float y0 = wave.localPosition().y;
  g.GetBonusSizeScale(1, 0);
  EXPECT_FLOAT_EQ(g.GetMagnetScale(), 2);
  // 2 + 1 would be 3, which the cap turns into 2.5.
  g.GetBonusSizeScale(1, 0);
  EXPECT_FLOAT_EQ(g.GetMagnetScale(), 2.5f);
  vec3 s = g.magnet->transform().localScale();
  // The magnet's own width and depth are 1.5 and get multiplied by the scale, giving 3.75. The
  // wave starts from 2 and gives 5.
  EXPECT_FLOAT_EQ(s.x, 1.5f * 2.5f);
  EXPECT_FLOAT_EQ(s.y, 1.5f) << "height unchanged";
  EXPECT_FLOAT_EQ(s.z, 1.5f * 2.5f);
  EXPECT_FLOAT_EQ(wave.localScale().x, 2 * 2.5f);
  EXPECT_FLOAT_EQ(wave.localScale().y, 2 * 2.5f);
  // Two calls raise it by 0.08 together, although the second one was partly cut off by the cap.
  EXPECT_NEAR(wave.localPosition().y, y0 + 0.08f, 1e-6f);
  // The lower end is clamped as well: 2.5 - 10 gives 0 and not a negative, mirrored scale.
  g.GetBonusSizeScale(-10, 0);
  EXPECT_EQ(g.GetMagnetScale(), 0);
}

TEST(Reach, SetsTheArmLimitThenTheHandLimitAndPlaysThePuff) {
  struct Case {
    float reach, arm, hand;
  };
  // The value passed is the new reach, not an addition. Up to 1 it all goes to the arm, and the
  // hand keeps its earlier 0.25, even at exactly 1. Beyond that the arm stays at 1 and the hand
  // takes the rest, so 1.7 gives 1 and 0.7.
  for (Case c : {Case{0.6f, 0.6f, 0.25f}, Case{1.7f, 1, 0.7f}, Case{2, 1, 1}, Case{1, 1, 0.25f}}) {
    LevelWorld lw;
    lw.Start();
    lw.gm().magnetController->handExtensionLimit = 0.25f;  // kept when the reach is within the arm
    int puffs = lw.gm().pufEffectLengthUpgrade->playCount;
    lw.gm().GetBonusLengthScale(c.reach);
    EXPECT_FLOAT_EQ(lw.gm().GetLengthScale(), c.reach);
    EXPECT_NEAR(lw.gm().magnetController->armExtensionLimit, c.arm, 1e-6f) << c.reach;
    EXPECT_NEAR(lw.gm().magnetController->handExtensionLimit, c.hand, 1e-6f) << c.reach;
    EXPECT_EQ(lw.gm().pufEffectLengthUpgrade->playCount, puffs + 1);
  }
}

TEST(MagnetPower, TwoPurchasesGiveTwelveOnBothAndFasterGas) {
  LevelWorld lw;
  lw.Start();
  lw.gm().GetBonusPower(1, 0.1f);
  lw.gm().GetBonusPower(1, 0.1f);
  EXPECT_FLOAT_EQ(lw.gm().GetPower(), 12);
  // The manager and the magnet each hold their own copy of the power, so both must be raised
  // together. Two penalties of 0.1 bring the gas speed to 0.6.
  EXPECT_FLOAT_EQ(lw.gm().magnet->power, 12);
  EXPECT_NEAR(lw.gm().gasSpendingSpeed, 0.6f, 1e-6f);
  EXPECT_EQ(lw.gm().pufEffectPowerUpgrade->playCount, 2);
}

TEST(MoneyMultiplier, ShowsTheDeviceAndThePlainNumberWithX) {
  LevelWorld lw;
  // Adds the label and links it to the manager before the level starts, so that GetMoneyMultiplier
  // has a text to write to.
  lw.plan(0).extra = [](World& w) {
    auto& t = w.CreateObject("Label", &w.FindPath("MoneyDevice")->transform()).AddComponent<Text>();
    w.FindPath("GameManager")->GetComponent<scrGameManager>()->moneyDisplayerDeviceText = &t;
  };
  lw.Start();
  ASSERT_FALSE(lw.gm().moneyMultiplierDevice->activeSelf());
  lw.gm().GetMoneyMultiplier(0.5f);
  EXPECT_TRUE(lw.gm().moneyMultiplierDevice->activeSelf());
  // The number is written without trailing zeros: 1 + 0.5 shows as 1.5X, and the next step as 2X,
  // not 2.0X.
  EXPECT_EQ(lw.gm().moneyDisplayerDeviceText->text, "1.5X");
  lw.gm().GetMoneyMultiplier(0.5f);
  EXPECT_EQ(lw.gm().moneyDisplayerDeviceText->text, "2X");
  lw.gm().GetPoint(1, 1);
  // The multiplier reaches the credit too: one point pays 10 by default and 20 at a multiplier of
  // 2.
  EXPECT_FLOAT_EQ(lw.gm().gainedMoney, 20);
}

}  // namespace
}  // namespace mp::test
