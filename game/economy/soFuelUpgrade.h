// soFuelUpgrade: the gas refill; sold out while the tank is full, whatever its level.
// A data asset loaded once per process from assets/ ("type": "soFuelUpgrade"); its effect goes
// through the game manager of the level at hand.
#pragma once

#include "game/economy/soUpgrade.h"

namespace mp {

class soFuelUpgrade : public soUpgrade {
 public:
  float fuelValue = 0;  // gas added per purchase, up to the tank size
  void VisitFields(FieldVisitor& v) override {
    soUpgrade::VisitFields(v);
    v("fuelValue", fuelValue);
  }

  void Upgrade(bool isSpendMoney, bool isAdReward) override;
  // The tank is full (the game manager's IsFuelMax); maxLevel is not used.
  bool IsMaxLevel() override;
};

}  // namespace mp
