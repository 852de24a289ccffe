// soLengthUpgrade: the crane's reach; each level closes a share of the gap to the full reach 2.
// A data asset loaded once per process from assets/ ("type": "soLengthUpgrade"); its effect goes
// through the game manager of the level at hand.
#pragma once

#include "game/economy/soUpgrade.h"

namespace mp {

class soLengthUpgrade : public soUpgrade {
 public:
  float percent = 0;  // share of the remaining gap closed per level, 0..1
  void VisitFields(FieldVisitor& v) override {
    soUpgrade::VisitFields(v);
    v("percent", percent);
  }

  void Upgrade(bool isSpendMoney, bool isAdReward) override;
};

}  // namespace mp
