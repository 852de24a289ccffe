// soSizeUpgrade: the magnet size; each level adds a step computed from the level's sizeScale.
// A data asset loaded once per process from assets/ ("type": "soSizeUpgrade"); its effect goes
// through the game manager of the level at hand.
#pragma once

#include "game/economy/soUpgrade.h"

namespace mp {

class soSizeUpgrade : public soUpgrade {
 public:
  float percent = 0;  // with the level's sizeScale S, each level adds S + (1 - S) x percent
  void VisitFields(FieldVisitor& v) override {
    soUpgrade::VisitFields(v);
    v("percent", percent);
  }

  // An advertisement grant does nothing while the full price is out of reach.
  void Upgrade(bool isSpendMoney, bool isAdReward) override;
};

}  // namespace mp
