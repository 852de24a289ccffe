// The HUD's upgrade-shop handlers and settings toggles: the upgrade presses forward to the
// game manager; the toggles flip the HUD's copy, swap the icon, store the setting (1 on,
// 0 off) and hand the new value to the game manager or the magnet.
#include "engine/Engine.h"
#include "engine/fx/Device.h"
#include "engine/store/Store.h"
#include "game/common/StoreKeys.h"
#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {
namespace {

scrGameManager* Manager() {
  return scrGameManager::manager.get();
}

void ShowIcon(const Ref<Image>& icon, bool on, const std::string& onSprite,
              const std::string& offSprite) {
  if (icon) icon->sprite = on ? onSprite : offSprite;
}

}  // namespace

void scrCanvasManager::GetUpgradeFromButton(soUpgrade* _upgrade) {
  if (scrGameManager* gm = Manager()) gm->GetUpgradeFromButton(_upgrade);
}

void scrCanvasManager::GetPermaUpgradeFromButton(soUpgrade* _upgrade) {
  if (scrGameManager* gm = Manager()) gm->GetPermaUpgradeFromButton(_upgrade);
}

void scrCanvasManager::PermaUpgradePanelToggle() {
  bool permaOpen = permaUpgradeUI && permaUpgradeUI->activeSelf();
  if (permaUpgradeUI) permaUpgradeUI->SetActive(!permaOpen);
  if (OutGameUI) OutGameUI->SetActive(permaOpen);
}

void scrCanvasManager::ToggleBackgroundMusic() {
  isMusicOn = !isMusicOn;
  ShowIcon(backgroundMusicDisplayer, isMusicOn, soundOn, soundOff);
  Settings().SetInt(store_keys::kMusicOn, isMusicOn ? 1 : 0);
  if (scrGameManager* gm = Manager()) gm->ToggleMusic(isMusicOn);
}

void scrCanvasManager::ToggleSoundEffect() {
  isSoundOn = !isSoundOn;
  ShowIcon(effectSoundDisplayer, isSoundOn, soundOn, soundOff);
  Settings().SetInt(store_keys::kSoundOn, isSoundOn ? 1 : 0);
  if (scrGameManager* gm = Manager()) gm->ToggleSoundEffects(isSoundOn);
}

void scrCanvasManager::ToggleVibration() {
  isVibrationOn = !isVibrationOn;
  ShowIcon(vibrationDisplayer, isVibrationOn, vibrationOnSprite, vibrationOffSprite);
  Settings().SetInt(store_keys::kVibrationOn, isVibrationOn ? 1 : 0);
  scrGameManager* gm = Manager();
  if (gm) gm->SetMagnetVibration(isVibrationOn);
  if (gm) gm->PlayUISound();
  // The feedback buzz comes whether vibration was just turned on or off.
  Vibrate();
}

}  // namespace mp
