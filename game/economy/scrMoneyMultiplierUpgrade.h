// scrMoneyMultiplierUpgrade: the upgrade that raises the money multiplier of every score.
// A data asset loaded once per process from assets/ ("type": "scrMoneyMultiplierUpgrade"); its
// effect goes through the game manager of the level at hand.
#pragma once

#include "game/economy/soUpgrade.h"

namespace mp {

class scrMoneyMultiplierUpgrade : public soUpgrade {
 public:
  float value = 0;  // added to the money multiplier per level
  void VisitFields(FieldVisitor& v) override {
    soUpgrade::VisitFields(v);
    v("value", value);
  }

  void Upgrade(bool isSpendMoney, bool isAdReward) override;
};

}  // namespace mp
