// The six upgrades' purchases: each guards, runs the shared purchase step, then applies its
// effect through the level's game manager. Without a game manager nothing happens.
#include <algorithm>

#include "game/economy/scrMoneyMultiplierUpgrade.h"
#include "game/economy/soFuelUpgrade.h"
#include "game/economy/soGasTankPermaUpgrade.h"
#include "game/economy/soLengthUpgrade.h"
#include "game/economy/soPowerUpgrade.h"
#include "game/economy/soSizeUpgrade.h"
#include "game/flow/scrGameManager.h"

namespace mp {
namespace {

// Looked up afresh on each call, because the upgrade assets are shared between levels while the
// manager belongs to the level at hand; callers must handle null.
scrGameManager* Manager() {
  return scrGameManager::manager.get();
}

}  // namespace

void scrMoneyMultiplierUpgrade::Upgrade(bool isSpendMoney, bool isAdReward) {
  scrGameManager* gm = Manager();
  // The guard has to come before the shared step, which spends the money and raises the level
  // without checking that the price can be paid.
  if (!gm || !MayBuy(*gm, isSpendMoney, isAdReward)) return;
  // The class name in front makes this a direct call of the base version; a plain virtual call
  // would come straight back here.
  soUpgrade::Upgrade(isSpendMoney, isAdReward);
  gm->GetMoneyMultiplier(value);
}

void soFuelUpgrade::Upgrade(bool isSpendMoney, bool isAdReward) {
  scrGameManager* gm = Manager();
  if (!gm || !MayBuy(*gm, isSpendMoney, isAdReward)) return;
  soUpgrade::Upgrade(isSpendMoney, isAdReward);
  gm->GetBonusGas(fuelValue);
}

bool soFuelUpgrade::IsMaxLevel() {
  scrGameManager* gm = Manager();
  // With no level running there is no tank to ask, so the answer falls back to comparing the level
  // with its maximum.
  return gm ? gm->IsFuelMax() : soUpgrade::IsMaxLevel();
}

void soGasTankPermaUpgrade::Upgrade(bool isSpendMoney, bool isAdReward) {
  scrGameManager* gm = Manager();
  if (!gm || !MayBuy(*gm, isSpendMoney, isAdReward)) return;
  soUpgrade::Upgrade(isSpendMoney, isAdReward);
  gm->GetGasTank(fuelValue);
}

void soLengthUpgrade::Upgrade(bool isSpendMoney, bool isAdReward) {
  scrGameManager* gm = Manager();
  if (!gm || !MayBuy(*gm, isSpendMoney, isAdReward)) return;
  soUpgrade::Upgrade(isSpendMoney, isAdReward);
  float reach = gm->LengthScale;
  // From a reach of 1 with percent 0.5 the value passed on is 1 + (2 - 1) x 0.5 = 1.5. It is the
  // new reach and not the difference, and the clamp keeps it within 0..2 even if the asset's
  // percent lies outside 0..1.
  gm->GetBonusLengthScale(std::clamp(reach + (2 - reach) * percent, 0.0f, 2.0f));
}

void soPowerUpgrade::Upgrade(bool isSpendMoney, bool isAdReward) {
  scrGameManager* gm = Manager();
  if (!gm || !MayBuy(*gm, isSpendMoney, isAdReward)) return;
  soUpgrade::Upgrade(isSpendMoney, isAdReward);
  // One purchase has three effects: power together with its gas penalty, magnet scale, and the
  // weight limit. All of them come after the payment, like the effects of the other upgrades.
  gm->GetBonusPower(bonusPower, powerPenalty);
  gm->GetBonusSizeScale(SizePercent, rayScale);
  gm->RaiseItemWeightLimit(itemLimitIncrease);
}

void soSizeUpgrade::Upgrade(bool isSpendMoney, bool isAdReward) {
  scrGameManager* gm = Manager();
  // Written out instead of using MayBuy because isAdReward does not count here: a call that spends
  // needs the full price in hand, and one that does not spend passes.
  if (!gm || !(gm->IsHaveMoney(GetCost()) || !isSpendMoney)) return;
  soUpgrade::Upgrade(isSpendMoney, isAdReward);
  float s = gm->sizeScale;
  // A sizeScale of 0.5 with percent 0.2 hands over 0.5 + 0.5 x 0.2 = 0.6. The 0 stands where the
  // power upgrade passes its rayScale.
  gm->GetBonusSizeScale(std::clamp(s + (1 - s) * percent, 0.0f, 2.0f), 0);
}

}  // namespace mp
