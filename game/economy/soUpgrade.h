// soUpgrade: an upgrade data asset: its stored-level key, its price curve, its level and its
// maximum, and the purchase step shared by every upgrade (spend, raise and store the level,
// refresh the shop). Loaded once per process from assets/ and shared by every level; the
// level lives on in the asset across level loads. The subclasses add each upgrade's effect.
#pragma once

#include <limits>
#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Fields.h"

namespace mp {

class scrGameManager;

class soUpgrade : public Asset {
 public:
  std::string upgradeName;  // the settings-store key of this upgrade's level
  float baseCost = 0;       // money, the price of the first purchase
  float perLevelCost = 0;   // price increase per level bought
  // Purchases after which the upgrade is sold out; an asset that names none never sells out.
  int maxLevel = std::numeric_limits<int>::max();  // upgrade levels
  int currentLevel = 0;  // purchases made; re-set from the store at every level start

  void VisitFields(FieldVisitor& v) override;

  // Buys (isSpendMoney: pays the full price, or the ad price when isAdReward, and stores the
  // new level) or replays (raises the level only) one level, then refreshes the shop. The
  // subclasses guard it and apply their effect after it. Never checks IsMaxLevel.
  virtual void Upgrade(bool isSpendMoney, bool isAdReward);
  // Sold out: currentLevel >= maxLevel.
  virtual bool IsMaxLevel();

  // The next purchase's price: baseCost + perLevelCost x currentLevel.
  float GetCost() const;
  // The price through a rewarded advertisement: a third of GetCost.
  float GetAdCost() const;
  // Stores level 0 under upgradeName; currentLevel is not touched.
  void ResetLevel();

 protected:
  // The guard of most subclasses: the player can pay the full price, or nothing is paid,
  // or an advertisement pays.
  bool MayBuy(const scrGameManager& gm, bool isSpendMoney, bool isAdReward) const;
};

}  // namespace mp
