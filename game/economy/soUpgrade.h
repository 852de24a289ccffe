// soUpgrade: an upgrade data asset: its stored-level key, its price curve and its level.
// Loaded once per process and shared by every level; the level lives on in the asset across
// level loads. Stand-in: only what level start-up and level end touch; the purchase step,
// the price operations and the subclasses are filled in by the economy work.
#pragma once

#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Fields.h"

namespace mp {

class soUpgrade : public Asset {
 public:
  std::string upgradeName;  // the settings-store key of this upgrade's level
  float baseCost = 0;       // price of the first purchase
  float perLevelCost = 0;   // price increase per level bought
  int currentLevel = 0;     // purchases made; re-set from the store at every level start

  void VisitFields(FieldVisitor& v) override {
    v("upgradeName", upgradeName);
    v("baseCost", baseCost);
    v("perLevelCost", perLevelCost);
    v("currentLevel", currentLevel);
  }

  // Buys (isSpendMoney) or replays one level. Stand-in: does nothing until the economy work
  // fills it in.
  virtual void Upgrade(bool isSpendMoney, bool isAdReward);
  // Stores level 0 under upgradeName; currentLevel is not touched.
  void ResetLevel();
};

}  // namespace mp
