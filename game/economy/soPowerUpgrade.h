// soPowerUpgrade: a stronger, larger magnet that carries more, at the price of faster gas use.
// A data asset loaded once per process from assets/ ("type": "soPowerUpgrade"); its effect goes
// through the game manager of the level at hand.
#pragma once

#include "game/economy/soUpgrade.h"

namespace mp {

class soPowerUpgrade : public soUpgrade {
 public:
  float bonusPower = 1;         // magnet power added per level
  float itemLimitIncrease = 1;  // weight limit added per level
  float powerPenalty = 0;       // gas per second added per level
  float rayScale = 0;           // passed on to the crane controller
  float SizePercent = 0;        // magnet scale added per level
  void VisitFields(FieldVisitor& v) override {
    soUpgrade::VisitFields(v);
    v("bonusPower", bonusPower);
    v("itemLimitIncrease", itemLimitIncrease);
    v("powerPenalty", powerPenalty);
    v("rayScale", rayScale);
    v("SizePercent", SizePercent);
  }

  void Upgrade(bool isSpendMoney, bool isAdReward) override;
};

}  // namespace mp
