// The bot before play: the menu, the permanent and in-level upgrade shops.
#include "bot/Brain.h"

#include <algorithm>
#include <cmath>

namespace mp::app::bot {

// ------------------------------------------------------------------ menu and shop

void Brain::Menu() {
  Stick(0, 0);
  const GameObject* loading = hud_->LoadingPanel();
  bool menuUp = Shown(hud_->OutGameUI.get()) || Shown(hud_->permaUpgradeUI.get());
  if (Shown(loading) || !menuUp) {
    s_.activity = "wait for the menu";
    s_.menuSince = -1;
    return;
  }
  if (s_.menuSince < 0) s_.menuSince = now_;
  if (now_ - s_.menuSince < 0.3 || now_ < s_.nextTap || gm_->isUpgradeButtonBusy) return;
  if (Shop()) return;
  auto play = ButtonsFor(world_, "PlayButton");
  if (!play.empty()) {
    Tap(*play.front(), "play");
    s_.nextTap = now_ + 1.0;
    s_.playStart = now_;
  } else {
    s_.activity = "wait for the play button";
  }
}

// One purchase step at a time; true while shopping goes on. Permanent upgrades come first
// (they last the whole campaign), then the cheapest in-level one, as long as money lasts.
bool Brain::Shop() {
  if (s_.purchases >= 60) return false;
  bool permaOpen = Shown(hud_->permaUpgradeUI.get());
  auto toggle = ButtonsFor(world_, "PermaUpgradePanelToggle");
  if (!permaOpen && !s_.permaTried && !toggle.empty()) {
    for (const UpgradeStruct& entry : hud_->permaUpgradeList) {
      if (entry.upgrade && Affordable(*gm_, *hud_, *entry.upgrade)) {
        s_.permaTried = true;
        Tap(*toggle.front(), "open the permanent upgrades");
        return true;
      }
    }
  }
  const char* op = permaOpen ? "GetPermaUpgradeFromButton" : "GetUpgradeFromButton";
  const Button* best = nullptr;
  float bestCost = 0;
  for (const Button* b : ButtonsFor(world_, op)) {
    const soUpgrade* u = UpgradeOf(*b);
    if (!u || !Affordable(*gm_, *hud_, *u)) continue;
    if (!best || u->GetCost() < bestCost) {
      best = b;
      bestCost = u->GetCost();
    }
  }
  if (best) {
    ++s_.purchases;
    Tap(*best, permaOpen ? "buy a permanent upgrade" : "buy an upgrade");
    return true;
  }
  if (permaOpen) {
    if (!toggle.empty()) Tap(*toggle.front(), "close the permanent upgrades");
    return !toggle.empty();
  }
  return false;
}

}  // namespace mp::app::bot
