// EconomyLevel: a LevelWorld level whose HUD shop holds real upgrade assets (power, length,
// fuel, size and multiplier in the in-level list, the gas tank in the permanent list), each
// button a holder with an image, a cost, a level and an ad icon, and a pressable button
// carrying its asset. Tests set the assets' values before Start().
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/ui/EventSystem.h"
#include "game/economy/UpgradeStruct.h"
#include "game/economy/scrMoneyMultiplierUpgrade.h"
#include "game/ui/scrUpgradeButton.h"
#include "game/economy/soFuelUpgrade.h"
#include "game/economy/soGasTankPermaUpgrade.h"
#include "game/economy/soLengthUpgrade.h"
#include "game/economy/soPowerUpgrade.h"
#include "game/economy/soSizeUpgrade.h"
#include "support/LevelWorld.h"

namespace mp::test {

class EconomyLevel {
 public:
  explicit EconomyLevel(int levels = 3) : lw_(levels) {
    Name(power, "power", 100, 50);
    power.bonusPower = 1;
    power.powerPenalty = 0.1f;
    power.SizePercent = 0.2f;
    power.rayScale = 0.5f;
    power.itemLimitIncrease = 1;
    Name(length, "length", 62.5f, 0);
    length.percent = 0.5f;
    Name(fuel, "fuel", 20, 0);
    fuel.fuelValue = 10;
    Name(size, "size", 150, 0);
    size.percent = 0.9f;  // with sizeScale 4: a step of 4 - 3 x 0.9 = 1.3
    Name(multi, "multi", 200, 100);
    multi.value = 0.5f;
    Name(tank, "gasTank", 1000, 250);
    tank.fuelValue = 5;
    Audio(world()).AddClip(AudioClip::Silent("click", 0.2));
    for (int i = 0; i < levels; ++i) lw_.plan(i).extra = [this](World& w) { FillShop(w); };
  }

  LevelWorld& lw() { return lw_; }
  World& world() { return lw_.world(); }
  scrGameManager& gm() { return lw_.gm(); }
  scrCanvasManager& hud() { return lw_.hud(); }
  Store& store() { return lw_.store(); }
  void Start(int index = 0) {
    lw_.Start(index);
    lw_.Frame();
  }
  void Frame() { lw_.Frame(); }
  void Frames(int n) { lw_.Frames(n); }
  void Step(float s) { lw_.Step(s); }

  // The entry of an asset in either list.
  UpgradeStruct& Entry(const soUpgrade& u) {
    for (auto* list : {&hud().upgradeList, &hud().permaUpgradeList})
      for (UpgradeStruct& e : *list)
        if (e.upgrade.get() == &u) return e;
    throw std::runtime_error("no button for " + u.upgradeName);
  }
  Transform& Holder(const soUpgrade& u) { return *Entry(u).costDisplayer->transform().parent(); }
  Image& Tint(const soUpgrade& u) { return *Holder(u).gameObject().GetComponent<Image>(); }
  GameObject& ButtonOf(const soUpgrade& u) { return Holder(u).Find("Button")->gameObject(); }
  // Taps the asset's button as the event system does (selects it, runs its handlers).
  bool Press(const soUpgrade& u) { return UiEvents(world()).Click(ButtonOf(u)); }

  soPowerUpgrade power;
  soLengthUpgrade length;
  soFuelUpgrade fuel;
  soSizeUpgrade size;
  scrMoneyMultiplierUpgrade multi;
  soGasTankPermaUpgrade tank;

 private:
  static void Name(soUpgrade& u, const char* name, float base, float perLevel) {
    u.upgradeName = name;
    u.baseCost = base;
    u.perLevelCost = perLevel;
    u.currentLevel = 0;
  }

  UpgradeStruct MakeButton(World& w, Transform& panel, soUpgrade& u, bool perma) {
    GameObject& holder = w.CreateObject(u.upgradeName + "Holder", &panel);
    holder.AddComponent<Image>();
    GameObject& button = w.CreateObject("Button", &holder.transform());
    mp::Button& b = button.AddComponent<mp::Button>();
    button.AddComponent<scrUpgradeButton>().upgrade = &u;
    b.onClick.push_back(
        UiCall{Ref<Object>(), perma ? "GetPermaUpgradeFromButton" : "GetUpgradeFromButton"});
    auto& cost = w.CreateObject("Cost", &holder.transform()).AddComponent<Text>();
    auto& level = w.CreateObject("Level", &holder.transform()).AddComponent<Text>();
    GameObject& ad = w.CreateObject("Ad", &holder.transform());
    auto& adCost = w.CreateObject("AdCost", &holder.transform()).AddComponent<Text>();
    return UpgradeStruct(&u, &cost, &ad, &adCost, &level);
  }

  void FillShop(World& w) {
    auto& h = *w.FindPath("Canvas")->GetComponent<scrCanvasManager>();
    Transform& out = h.OutGameUI->transform();
    h.upgradeList = {MakeButton(w, out, power, false), MakeButton(w, out, length, false),
                     MakeButton(w, out, fuel, false), MakeButton(w, out, size, false),
                     MakeButton(w, out, multi, false)};
    h.permaUpgradeList = {MakeButton(w, h.permaUpgradeUI->transform(), tank, true)};
    auto& text =
        w.CreateObject("DeviceText", &w.FindPath("MoneyDevice")->transform()).AddComponent<Text>();
    w.FindPath("GameManager")->GetComponent<scrGameManager>()->moneyDisplayerDeviceText = &text;
  }

  LevelWorld lw_;
};

}  // namespace mp::test
