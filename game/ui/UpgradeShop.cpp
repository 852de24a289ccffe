/*
 * Keeps the upgrade cards in step with the player's money and runs a purchase. A press checks the
 * price, grows the card, buys when the animation ends and then has the buttons refreshed. The
 * manager's isUpgradeButtonBusy flag ties these together: while it is set, further presses and
 * refreshes return at once, so a refresh cannot overwrite the scale being animated.
 */
#include "game/ui/UpgradeShop.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/tween/tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/common/MoneyText.h"
#include "game/economy/UpgradeStruct.h"
#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {
namespace {

void RefreshButton(const scrGameManager& gm, UpgradeStruct& entry) {
  soUpgrade* upgrade = entry.upgrade.get();
  if (!upgrade) return;
  Transform* holder = entry.costDisplayer ? entry.costDisplayer->transform().parent() : nullptr;
  float price = upgrade->GetCost();
  if (entry.levelDisplayer) entry.levelDisplayer->SetText(std::to_string(upgrade->currentLevel));

  // Stays false at the maximum level, so a finished upgrade gets the same small, disabled look as
  // one that costs too much.
  bool affordable = false;
  if (upgrade->IsMaxLevel()) {
    if (entry.costDisplayer) entry.costDisplayer->SetText("MAX");
  } else {
    if (entry.costDisplayer) entry.costDisplayer->SetText(CostText(price));
    affordable = gm.currentMoney >= price;
  }
  if (holder) {
    holder->SetLocalScale(affordable ? gm.upgradeImageOriginalScale : gm.upgradeImageSmallScale);
    if (Image* image = holder->gameObject().GetComponent<Image>())
      image->SetColor(affordable ? scrGameManager::upgradeImageDefaultColourString
                                 : scrGameManager::upgradeImageDisabledColourString);
  }
  if (entry.adDisplayer) entry.adDisplayer->SetActive(false);
}

Transform* Holder(const UpgradeStruct& entry) {
  return entry.costDisplayer ? entry.costDisplayer->transform().parent() : nullptr;
}

// Hides the in-level cards the level does not list and spreads the rest over the row the
// full list takes, centred, at the full list's spacing.
void ShowListedCards(std::vector<UpgradeStruct>& list, const std::vector<std::string>& names) {
  std::vector<RectTransform*> all, shown;
  for (UpgradeStruct& entry : list) {
    Transform* holder = Holder(entry);
    auto* rect = holder ? holder->gameObject().GetComponent<RectTransform>() : nullptr;
    // An entry without a card or an upgrade is neither hidden nor counted in the spacing.
    if (!rect || !entry.upgrade) continue;
    all.push_back(rect);
    bool listed = std::find(names.begin(), names.end(), entry.upgrade->upgradeName) != names.end();
    holder->gameObject().SetActive(listed);
    if (listed) shown.push_back(rect);
  }
  // One card gives no spacing to measure and would divide by zero below; the hiding above has
  // already taken effect.
  if (all.size() < 2 || shown.empty()) return;
  // Measured from the first and last cards' present positions, so the list must follow the row's
  // order. Cards at -200, 0 and 200 give a step of 200; two listed ones then land at -100 and 100.
  float step =
      (all.back()->anchoredPosition.x - all.front()->anchoredPosition.x) / float(all.size() - 1);
  float centre = (all.back()->anchoredPosition.x + all.front()->anchoredPosition.x) / 2;
  for (size_t i = 0; i < shown.size(); ++i)
    shown[i]->anchoredPosition.x = centre + (float(i) - float(shown.size() - 1) / 2) * step;
}

}  // namespace

void UpgradeShop::ShowShopCards() {
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (!hud || gm_.shopCards.empty()) return;
  ShowListedCards(hud->upgradeList, gm_.shopCards);
}

void UpgradeShop::Refresh() {
  if (gm_.isUpgradeButtonBusy) return;
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (!hud) return;
  for (auto* list : {&hud->upgradeList, &hud->permaUpgradeList})
    for (UpgradeStruct& entry : *list) RefreshButton(gm_, entry);
}

void UpgradeShop::Press(soUpgrade* _upgrade, bool withClick) {
  if (!_upgrade || gm_.isUpgradeButtonBusy || _upgrade->IsMaxLevel()) return;
  // A price equal to the money still passes.
  if (_upgrade->GetCost() > gm_.currentMoney) return;
  if (withClick) gm_.PlayUISound();

  GameObject* pressed = UiEvents(gm_.world()).selected();
  Transform* target = pressed ? pressed->transform().parent() : nullptr;
  // With no selected object, or one without a parent, there is nothing to animate and the purchase
  // runs immediately.
  if (!target) {
    _upgrade->Upgrade(true, false);
    // Must be cleared before Refresh, which does nothing while it is set.
    gm_.isUpgradeButtonBusy = false;
    Refresh();
    return;
  }
  gm_.isUpgradeButtonBusy = true;
  Tweens().Kill(*target, true);
  Ref<soUpgrade> upgrade = _upgrade;
  // The callback runs after this short-lived shop object may be gone, so it holds the manager and
  // not `this`, and checks both references before use.
  Ref<scrGameManager> self = &gm_;
  Tweens().Scale(*target, gm_.upgradeImageBigScale, 0.1f).OnComplete([upgrade, self] {
    if (upgrade) upgrade->Upgrade(true, false);
    if (!self) return;
    self->isUpgradeButtonBusy = false;
    self->HandleUpgradeButtons();
  });
}

}  // namespace mp
