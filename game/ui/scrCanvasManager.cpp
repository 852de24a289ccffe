/*
 * Fills the interface from the stored settings on the first frame, then samples frame times into a
 * ring and shows the average rate. Loading runs as a chain: EnableLoading starts a tween on the
 * slider, DisableLoading replaces it with a much shorter one, and both end in LoadingFinish, which
 * starts the manager's trailer once. Button presses go to scrGameManager through its static
 * `manager`, looked up at each call and skipped when empty. Interface references may be unset in
 * the canvas data, so they are tested before use.
 */
#include "game/ui/scrCanvasManager.h"

#include <cstring>
#include <string>

#include "engine/Engine.h"
#include "engine/store/Store.h"
#include "engine/tween/tween.h"
#include "game/common/AdService.h"
#include "game/common/MoneyText.h"
#include "game/common/Numbers.h"
#include "game/common/StoreKeys.h"
#include "game/flow/scrGameManager.h"
#include "game/flow/soCampaign.h"
#include "game/ui/CampaignStrip.h"

namespace mp {
namespace {

// An unset reference is skipped, so callers need no test of their own.
void SetShown(const Ref<GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

// The object a component sits under: its parent's object (the component's own when it has
// no parent, so a misplaced reference still shows or hides something sensible).
GameObject* ParentObject(const Component* c) {
  if (!c) return nullptr;
  Transform* parent = c->transform().parent();
  return parent ? &parent->gameObject() : &c->gameObject();
}

Joystick* CraneJoystick() {
  scrGameManager* gm = scrGameManager::manager.get();
  return gm ? gm->CraneJoystick() : nullptr;
}

}  // namespace

// The frame-time ring and the cached rate are not visited; OnCreate and ShowFrameRate set them up
// at run time.
void scrCanvasManager::VisitFields(FieldVisitor& v) {
  v("lastFrameIndex", lastFrameIndex);
  v("InGameUI", InGameUI);
  v("OutGameUI", OutGameUI);
  v("permaUpgradeUI", permaUpgradeUI);
  v("permaUpgradeButton", permaUpgradeButton);
  v("progressBar", progressBar);
  v("gasBar", gasBar);
  v("moneyDisplayer", moneyDisplayer);
  v("gameOverPanel", gameOverPanel);
  v("failAdsButton", failAdsButton);
  v("winPanel", winPanel);
  v("failedGainedMoneyDisplayer", failedGainedMoneyDisplayer);
  v("winGainedMoneyDisplayer", winGainedMoneyDisplayer);
  v("tapToRetryLabel", tapToRetryLabel);
  v("tapToNextLabel", tapToNextLabel);
  v("currentLevelDisplayer", currentLevelDisplayer);
  v("alertSymbol", alertSymbol);
  v("fpsDisplayer", fpsDisplayer);
  v("backgroundMusicDisplayer", backgroundMusicDisplayer);
  v("effectSoundDisplayer", effectSoundDisplayer);
  v("vibrationDisplayer", vibrationDisplayer);
  v("settingsPanel", settingsPanel);
  v("settingButton", settingButton);
  v("loadingSlider", loadingSlider);
  v("loadingMachineLabel", loadingMachineLabel);
  v("debugMessageDisplayer", debugMessageDisplayer);
  v("fullTextDisplayer", fullTextDisplayer);
  v("upgradeList", upgradeList);
  v("permaUpgradeList", permaUpgradeList);
  v("soundOn", soundOn);
  v("soundOff", soundOff);
  v.FileField("vibrationOnSprite", vibrationOnSprite, AssetFolder::Textures);
  v.FileField("vibrationOffSprite", vibrationOffSprite, AssetFolder::Textures);
  v("isGameLoopFinished", isGameLoopFinished);
  v("complatedLevelCount", complatedLevelCount);
  v("isSoundOn", isSoundOn);
  v("isMusicOn", isMusicOn);
  v("isVibrationOn", isVibrationOn);
  v("isTrailerStarted", isTrailerStarted);
  v("isPlayButtonPressed", isPlayButtonPressed);
}

void scrCanvasManager::OnCreate() {
  manager = this;
  frameDeltaTimeArray.fill(0);
  lastFrameIndex = 0;
}

void scrCanvasManager::OnStart() {
  const Store& store = Settings();
  // A setting that was never stored counts as on; once stored, only the value 1 means on.
  isSoundOn = store.GetInt(store_keys::kSoundOn, 1) == 1;
  isMusicOn = store.GetInt(store_keys::kMusicOn, 1) == 1;
  isVibrationOn = store.GetInt(store_keys::kVibrationOn, 1) == 1;

  ClearFullText();
  SetShown(alertSymbol, false);
  if (progressBar) progressBar->SetValue(0);
  if (moneyDisplayer) moneyDisplayer->SetText(MoneyText(store.GetFloat(store_keys::kMoney, 0)));
  SetShown(tapToRetryLabel, false);

  isGameLoopFinished = store.GetInt(store_keys::kGameLoopFinished, 0);
  complatedLevelCount = store.GetInt(store_keys::kCompletedLevelCount, 0);
  // Until the last level has been won, the number follows the scene index: scene 4 shows "Level
  // 5". After that the levels loop and scene indices repeat, so the count of won levels takes
  // over: 23 won shows "Level 24".
  int n = isGameLoopFinished == 0 ? world().activeSceneIndex() : complatedLevelCount;
  if (currentLevelDisplayer)
    currentLevelDisplayer->SetText("Level " + std::to_string(SaturatingAdd(n, 1)));
  BuildCampaignStrip(*this, soCampaign::Load());
}

// ------------------------------------------------------------------ frame rate

void scrCanvasManager::OnUpdate() {
  // lastFrameIndex is public and a visited field, so it can arrive out of range; it is put back to
  // 0 before it indexes the array.
  if (lastFrameIndex < 0 || lastFrameIndex >= kFrameSamples) lastFrameIndex = 0;
  frameDeltaTimeArray[size_t(lastFrameIndex)] = world().time.deltaTime;
  lastFrameIndex = (lastFrameIndex + 1) % kFrameSamples;
  ShowFrameRate();
}

void scrCanvasManager::ShowFrameRate() {
  if (!fpsDisplayer) return;
  // The byte comparison skips the sum and the string building while the ring holds the same times.
  // The test for an empty text is needed for the first call, when both arrays can still be all
  // zero and would compare equal.
  if (shownRate_.empty() || std::memcmp(shownFrameTimes_.data(), frameDeltaTimeArray.data(),
                                        sizeof frameDeltaTimeArray) != 0) {
    float sum = 0;
    // The rate is the sample count over the total time: 50 frames of 0.02 s add up to 1 s and show
    // 50.
    for (float dt : frameDeltaTimeArray) sum += dt;
    // No frame time recorded yet (or paused frames only): there is no rate to show.
    shownRate_ = sum > 0 ? std::to_string(RoundHalfEvenToInt(float(kFrameSamples) / sum)) : "0";
    shownFrameTimes_ = frameDeltaTimeArray;
  }
  fpsDisplayer->SetText(shownRate_);
}

// ------------------------------------------------------------------ notices and warning

void scrCanvasManager::DisplayFull() {
  if (fullTextDisplayer) fullTextDisplayer->SetText("FULL");
}

void scrCanvasManager::ClearFullText() {
  if (fullTextDisplayer) fullTextDisplayer->SetText("");
}

void scrCanvasManager::EnableLowGasWarning() {
  // Callers may repeat this while gas stays low: a symbol already shown keeps its running pulse,
  // and no second tween is stacked on it.
  if (!alertSymbol || alertSymbol->activeSelf()) return;
  alertSymbol->SetActive(true);
  Transform& t = alertSymbol->transform();
  // Swings between the current scale and 1.2 times it, 0.3 s each way. With -1 loops it never ends
  // by itself, so DisableLowGasWarning has to kill it.
  Tweens().Scale(t, t.localScale() * 1.2f, 0.3f).SetLoops(-1, LoopType::Yoyo);
}

void scrCanvasManager::DisableLowGasWarning() {
  if (!alertSymbol) return;
  Tweens().Kill(alertSymbol->transform());
  alertSymbol->SetActive(false);
}

// ------------------------------------------------------------------ loading bar

GameObject* scrCanvasManager::LoadingPanel() const {
  return ParentObject(loadingSlider.get());
}

void scrCanvasManager::EnableLoading() {
  GameObject* panel = LoadingPanel();
  if (!panel) {
    LogLine("scrCanvasManager: loadingSlider is not set");
    // With no bar to fill, loading counts as finished at once, so the trailer still starts.
    LoadingFinish();
    return;
  }
  panel->SetActive(true);
  FillLoadingBar(2.5f, EaseType::Linear);
}

void scrCanvasManager::DisableLoading() {
  GameObject* panel = LoadingPanel();
  // A hidden panel means no loading is in progress; a panel that exists also proves loadingSlider
  // is set, which the dereference below relies on.
  if (!panel || !panel->activeSelf()) return;
  // The running fill must go first, or two tweens would drive the slider together. The new one
  // starts from the value reached and covers the rest in 0.1 s.
  Tweens().Kill(*loadingSlider);
  FillLoadingBar(0.1f, EaseType::OutQuad);
}

// Requires loadingSlider to be set, since the slider is dereferenced as the tween's target; both
// callers check the panel first. That target is what lets DisableLoading find and kill the fill.
void scrCanvasManager::FillLoadingBar(float seconds, EaseType ease) {
  Ref<Slider> slider = loadingSlider;
  Ref<scrCanvasManager> self = this;
  Tweens()
      .To([slider] { return slider ? slider->value : 0.0f; },
          [slider](float v) {
            if (slider) slider->SetValue(v);
          },
          1.0f, seconds)
      .SetEase(ease)
      .SetTarget(*slider)
      .OnComplete([self] {
        if (self) self->LoadingFinish();
      });
}

void scrCanvasManager::LoadingFinish() {
  if (GameObject* panel = LoadingPanel()) panel->SetActive(false);
  // The flag is set before the manager is called and is not cleared here, so a later loading run
  // hides its panel without starting the trailer again.
  if (isTrailerStarted) return;
  isTrailerStarted = true;
  if (auto* gm = scrGameManager::manager.get()) gm->Trailer();
}

// ------------------------------------------------------------------ start interface

void scrCanvasManager::SetStartUI(bool active) {
  SetShown(OutGameUI, active);
  SetShown(permaUpgradeButton, active);
  // The gas bar and money text are switched through their parent objects, so whatever shares that
  // parent shows and hides with them.
  if (gasBar) ParentObject(gasBar.get())->SetActive(active);
  if (moneyDisplayer) ParentObject(moneyDisplayer.get())->SetActive(active);
}

void scrCanvasManager::HideStartUI() {
  SetStartUI(false);
}
void scrCanvasManager::ShowStartUI() {
  SetStartUI(true);
}

// ------------------------------------------------------------------ settings panel

void scrCanvasManager::OpenSettings() {
  if (!settingsPanel) return;
  // The same button opens and closes the panel: a press while it is open closes it.
  if (settingsPanel->activeSelf()) {
    CloseSettings();
    return;
  }
  settingsPanel->SetActive(true);
  // The stick is hidden only during play, while InGameUI is active; CloseSettings brings it back
  // under the same condition.
  if (InGameUI && InGameUI->activeSelf())
    if (Joystick* stick = CraneJoystick()) stick->gameObject().SetActive(false);
  // The icons are set at each opening from the current flags, which OnStart loaded and the toggles
  // may have changed since.
  if (effectSoundDisplayer) effectSoundDisplayer->sprite = isSoundOn ? soundOn : soundOff;
  if (backgroundMusicDisplayer) backgroundMusicDisplayer->sprite = isMusicOn ? soundOn : soundOff;
  if (vibrationDisplayer)
    vibrationDisplayer->sprite = isVibrationOn ? vibrationOnSprite : vibrationOffSprite;
}

void scrCanvasManager::CloseSettings() {
  SetShown(settingsPanel, false);
  if (InGameUI && InGameUI->activeSelf())
    if (Joystick* stick = CraneJoystick()) stick->gameObject().SetActive(true);
}

// ------------------------------------------------------------------ offer button and relays

namespace {
// Names the offer; with no advertisement service at all (`--ads none`) the offer is hidden.
void SetOfferLabel(const Ref<Button>& button, const char* label) {
  if (!button) return;
  // Only the button's visibility depends on the ad service; the label is written either way.
  button->gameObject().SetActive(adService != AdServiceEnum::None);
  if (Text* text = button->gameObject().GetComponentInChildren<Text>(true)) text->SetText(label);
}
}  // namespace

// Shares failAdsButton with OpenMoneyAd, so the later call decides the label; WatchFailAdButton
// passes on no hint of which offer was shown.
void scrCanvasManager::OpenFuelAd() {
  SetOfferLabel(failAdsButton, "FILL TANK");
}
void scrCanvasManager::OpenMoneyAd() {
  SetOfferLabel(failAdsButton, "GET 3X");
}

void scrCanvasManager::WatchFailAdButton() {
  if (auto* gm = scrGameManager::manager.get()) gm->WatchFailAdButton();
}

void scrCanvasManager::PlayButton() {
  if (auto* gm = scrGameManager::manager.get()) gm->PlayButton();
  isPlayButtonPressed = true;
  // Runs after the manager's PlayButton, so its test of InGameUI sees the state that call left
  // behind when it decides whether to show the stick.
  CloseSettings();
}

void scrCanvasManager::Restart() {
  if (auto* gm = scrGameManager::manager.get()) gm->Restart();
}

void scrCanvasManager::LoseButton() {
  if (auto* gm = scrGameManager::manager.get()) gm->LoseButton();
}

}  // namespace mp
