/*
 * Prices an upgrade from its level and carries out the purchase step that subclasses run between
 * their guard and their effect. A paid purchase also writes the new level to the settings store,
 * while a replay changes only the asset in memory.
 */
#include "game/economy/soUpgrade.h"

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/common/Numbers.h"
#include "game/flow/scrGameManager.h"

namespace mp {

void soUpgrade::VisitFields(FieldVisitor& v) {
  v("upgradeName", upgradeName);
  v("baseCost", baseCost);
  v("perLevelCost", perLevelCost);
  v("maxLevel", maxLevel);
  v("currentLevel", currentLevel);
}

float soUpgrade::GetCost() const {
  // With a base of 100 and 50 per level, an upgrade at level 2 costs 200, or about 66.7 through an
  // advertisement.
  return baseCost + perLevelCost * float(currentLevel);
}

float soUpgrade::GetAdCost() const {
  return GetCost() / 3;
}

bool soUpgrade::IsMaxLevel() {
  return currentLevel >= maxLevel;
}

void soUpgrade::ResetLevel() {
  Settings().SetInt(upgradeName, 0);
}

bool soUpgrade::MayBuy(const scrGameManager& gm, bool isSpendMoney, bool isAdReward) const {
  return gm.IsHaveMoney(GetCost()) || !isSpendMoney || isAdReward;
}

void soUpgrade::Upgrade(bool isSpendMoney, bool isAdReward) {
  scrGameManager* gm = scrGameManager::manager.get();
  if (isSpendMoney) {
    // The price is taken before currentLevel rises; read afterwards, it would charge for the level
    // after the one being bought.
    float price = GetCost();
    if (isAdReward) {
      price = GetAdCost();
      LogLine("Upgrade isSpendMoney: True : isAdReward: True : " + PlainNumber(price));
    }
    if (gm) gm->SpendMoney(price);
    // A saturating add, since plain signed overflow would be undefined behaviour.
    currentLevel = SaturatingAdd(currentLevel, 1);
    Settings().SetInt(upgradeName, currentLevel);
  } else {
    currentLevel = SaturatingAdd(currentLevel, 1);
  }
  // Comes last so that the refresh sees both the payment and the new level.
  if (gm) gm->HandleUpgradeButtons();
}

}  // namespace mp
