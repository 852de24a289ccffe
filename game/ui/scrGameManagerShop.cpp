// The game manager's shop operations, forwarded to the HUD's upgrade shop (UpgradeShop).
#include "game/flow/scrGameManager.h"
#include "game/ui/UpgradeShop.h"

namespace mp {

void scrGameManager::ShowShopCards() {
  UpgradeShop(*this).ShowShopCards();
}

void scrGameManager::HandleUpgradeButtons() {
  UpgradeShop(*this).Refresh();
}

void scrGameManager::GetUpgradeFromButton(soUpgrade* _upgrade) {
  UpgradeShop(*this).Press(_upgrade, true);
}

void scrGameManager::GetPermaUpgradeFromButton(soUpgrade* _upgrade) {
  UpgradeShop(*this).Press(_upgrade, false);
}

}  // namespace mp
