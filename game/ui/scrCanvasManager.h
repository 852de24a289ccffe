// scrCanvasManager: the HUD, one per level on the level's interface canvas. It holds every
// reference to the on-screen interface (set in the canvas data), shows the level number,
// money and frame rate, runs the loading bar, the full notice, the low-gas warning and the
// settings panel, and relays the interface's buttons to the game manager. It publishes
// itself as the static `manager` and lives as long as its scene; it changes no game state.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/economy/UpgradeStruct.h"

namespace mp {

class scrCanvasManager : public Behaviour {
 public:
  inline static Ref<scrCanvasManager> manager;  // the latest created

  // --- frame-rate sampling
  static constexpr int kFrameSamples = 50;
  int lastFrameIndex = 0;                                  // ring slot of the next frame time
  std::array<float, kFrameSamples> frameDeltaTimeArray{};  // the last 50 frame times, seconds

  // --- interface references ("UI")
  Ref<GameObject> InGameUI;
  Ref<GameObject> OutGameUI;
  Ref<GameObject> permaUpgradeUI;
  Ref<GameObject> permaUpgradeButton;
  Ref<Slider> progressBar;  // value: points scored; maximum: the level's goal
  Ref<Slider> gasBar;       // value: gas left; maximum: the tank
  Ref<Text> moneyDisplayer;
  Ref<GameObject> gameOverPanel;
  Ref<Button> failAdsButton;  // its child text names the offer
  Ref<Button> winPanel;
  Ref<Text> failedGainedMoneyDisplayer;
  Ref<Text> winGainedMoneyDisplayer;  // the win panel's count-up of the money earned
  Ref<GameObject> tapToRetryLabel;
  Ref<GameObject> tapToNextLabel;
  Ref<Text> currentLevelDisplayer;
  Ref<GameObject> alertSymbol;  // the low-gas warning
  Ref<Text> fpsDisplayer;
  Ref<Image> backgroundMusicDisplayer;
  Ref<Image> effectSoundDisplayer;
  Ref<Image> vibrationDisplayer;
  Ref<GameObject> settingsPanel;
  Ref<GameObject> settingButton;
  Ref<Slider> loadingSlider;        // its parent object is the loading panel
  Ref<Text> loadingMachineLabel;    // the loading panel's name of the level's machine
  Ref<Text> debugMessageDisplayer;  // nothing writes it
  Ref<Text> fullTextDisplayer;

  // --- upgrade buttons ("Upgrade")
  std::vector<UpgradeStruct> upgradeList;       // in-level upgrades
  std::vector<UpgradeStruct> permaUpgradeList;  // permanent upgrades

  // --- icons ("Assignment"): texture names under assets/textures
  std::string soundOn, soundOff;
  std::string vibrationOnSprite, vibrationOffSprite;

  // --- run-time state
  int isGameLoopFinished = 0;   // 1 once the last level was won (stored)
  int complatedLevelCount = 0;  // levels won, from the store
  bool isSoundOn = true;
  bool isMusicOn = true;
  bool isVibrationOn = true;
  bool isTrailerStarted = false;
  bool isPlayButtonPressed = false;

  void VisitFields(FieldVisitor& v) override;

  void OnCreate() override;
  void OnStart() override;   // the first frame
  void OnUpdate() override;  // the frame-rate sampler

  // --- operations other parts call
  void ClearFullText();
  void DisplayFull();
  void EnableLoading();
  void DisableLoading();
  void EnableLowGasWarning();
  void DisableLowGasWarning();
  void HideStartUI();
  void ShowStartUI();
  void OpenSettings();
  void CloseSettings();

  // --- the rewarded offer button
  void OpenFuelAd();
  void OpenMoneyAd();
  void WatchFailAdButton();

  // --- relays to the game manager
  void PlayButton();
  void Restart();
  void LoseButton();

  // --- upgrade shop and settings toggles (bodies in scrCanvasManagerSettings.cpp)
  void GetUpgradeFromButton(soUpgrade* _upgrade);
  void GetPermaUpgradeFromButton(soUpgrade* _upgrade);
  void PermaUpgradePanelToggle();
  void ToggleBackgroundMusic();
  void ToggleSoundEffect();
  void ToggleVibration();

  // The loading panel: the parent of loadingSlider (its own object when it has none).
  GameObject* LoadingPanel() const;

 private:
  void LoadingFinish();
  // Fills the loading bar to 1 over `seconds`, then finishes the loading.
  void FillLoadingBar(float seconds, EaseType ease);
  void SetStartUI(bool active);
  void ShowFrameRate();
  // The frame times the rate on display was worked out from, and its text: most frames
  // last as long as the ones before and show the same rate.
  std::array<float, kFrameSamples> shownFrameTimes_{};
  std::string shownRate_;
};

}  // namespace mp
