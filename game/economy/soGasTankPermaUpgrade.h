// soGasTankPermaUpgrade: the permanent upgrade that enlarges the gas tank.
// A data asset loaded once per process from assets/ ("type": "soGasTankPermaUpgrade"); its effect
// goes through the game manager of the level at hand.
#pragma once

#include "game/economy/soUpgrade.h"

namespace mp {

class soGasTankPermaUpgrade : public soUpgrade {
 public:
  float fuelValue = 0;  // tank size added per level
  void VisitFields(FieldVisitor& v) override {
    soUpgrade::VisitFields(v);
    v("fuelValue", fuelValue);
  }

  void Upgrade(bool isSpendMoney, bool isAdReward) override;
};

}  // namespace mp
