/*
 * Hands a button's upgrade to the HUD after one shared check, whose null result makes the click do
 * nothing.
 */
#include "game/ui/scrUpgradeButton.h"

#include "engine/core/Log.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {
namespace {

scrCanvasManager* HudFor(const scrUpgradeButton& button) {
  // An unset upgrade is logged; a missing HUD is passed over silently.
  if (!button.upgrade) {
    LogLine("scrUpgradeButton " + button.gameObject().name + ": upgrade is not set");
    return nullptr;
  }
  return scrCanvasManager::manager.get();
}

}  // namespace

void scrUpgradeButton::GetUpgradeFromButton() {
  if (scrCanvasManager* hud = HudFor(*this)) hud->GetUpgradeFromButton(upgrade.get());
}

void scrUpgradeButton::GetPermaUpgradeFromButton() {
  if (scrCanvasManager* hud = HudFor(*this)) hud->GetPermaUpgradeFromButton(upgrade.get());
}

}  // namespace mp
