// The level end: win, lose and give up, the lose screen with its money count-up and offer,
// the end events, the restart that loads the next (or the same) level, and the quit step.
// The end state is the pair (currentCondition, isGameOver): playing (onEnd, false), won
// (onWin, true), lost (onLose, true), continued after a refill (onLose, false).
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/store/Store.h"
#include "engine/tween/tween.h"
#include "game/common/Numbers.h"
#include "game/common/StoreKeys.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/economy/soUpgrade.h"
#include "game/flow/scrGameManager.h"
#include "game/props/scrPlayer.h"
#include "game/ui/scrCanvasManager.h"
#include "game/ui/scrFeedback.h"

namespace mp {

void scrGameManager::StopEngineSound() {
  if (!engineSpeaker) return;
  engineSpeaker->loop = false;
  engineSpeaker->Stop();
}

void scrGameManager::HideJoystickAndStopCrane() {
  if (!magnetController) return;
  if (magnetController->joystick) magnetController->joystick->gameObject().SetActive(false);
  magnetController->SetEnabled(false);
}

void scrGameManager::Win() {
  if (currentCondition == TriggerCondition::onWin) return;
  StopEngineSound();
  Store& store = Settings();
  if (currentLevelID >= world().sceneCount() - 1) store.SetInt(store_keys::kGameLoopFinished, 1);
  std::string wonKey = store_keys::LevelWon(currentLevelID);
  if (store.GetInt(wonKey, 0) == 0) store.SetInt(wonKey, 1);

  currentCondition = TriggerCondition::onWin;
  TriggerEvents();
  store.SetInt(store_keys::kCompletedLevelCount, SaturatingAdd(complatedLevelCount, 1));
  if (scrPlayer::manager) scrPlayer::manager->Win();

  isGameOver = true;
  HideJoystickAndStopCrane();
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (hud && hud->winPanel) hud->winPanel->gameObject().SetActive(true);
  if (hud) hud->ClearFullText();  // the end panel stands alone

  // A win keeps the money earned in the level: "Money" is stored as it stands, and the
  // panel counts the earnings up.
  store.SetFloat(store_keys::kMoney, currentMoney);
  CountGainedMoney(hud ? hud->winGainedMoneyDisplayer : Ref<Text>(), {});

  if (hud && hud->tapToNextLabel) hud->tapToNextLabel->SetActive(false);
  if (hud && hud->winPanel) hud->winPanel->interactable = true;
  scrFeedback::Get(world()).Celebrate();
  ShowInterstitialAd();
}

// Lose and LoseButton: the same steps, with the lose screen now or after half a second.
void scrGameManager::EndLevelAsLost(bool delayScreen) {
  if (isGameOver) return;
  currentCondition = TriggerCondition::onLose;
  TriggerEvents();
  if (scrPlayer::manager) scrPlayer::manager->Lose();
  isGameOver = true;
  if (magnetController) magnetController->FinishSetting();
  if (delayScreen) {
    if (magnet) magnet->SetEnabled(false);
    Invoke("DelayedGameOverScreen", 0.5f);
  } else {
    DelayedGameOverScreen();
    if (magnet) magnet->SetEnabled(false);
  }
  ShowInterstitialAd();
}

void scrGameManager::Lose() {
  EndLevelAsLost(true);
}
void scrGameManager::LoseButton() {
  EndLevelAsLost(false);
}

void scrGameManager::DelayedGameOverScreen() {
  LogLine("DelayedGameOverScreen");
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (hud) hud->ClearFullText();  // the end panel stands alone

  // A goal of 0 (a level without junk points) would divide by zero: any points count as
  // past the goal, none as short of it.
  float share = pointRequiredForLevel != 0 ? currentPoint / pointRequiredForLevel
                : currentPoint > 0         ? 1.0f
                                           : 0.0f;
  // Three times nothing is no offer: a level that earned nothing offers the refill.
  if (share >= 0.85f || !(gainedMoney > 0)) {
    if (hud) hud->OpenFuelAd();
    currentRewardType = RewardTypeEnum::FillTank;
  } else {
    if (hud) hud->OpenMoneyAd();
    currentRewardType = RewardTypeEnum::GetTriple;
  }

  StopEngineSound();
  if (hud && hud->gameOverPanel) hud->gameOverPanel->SetActive(true);
  HideJoystickAndStopCrane();

  Ref<scrGameManager> self = this;
  CountGainedMoney(hud ? hud->failedGainedMoneyDisplayer : Ref<Text>(), [self] {
    if (!self) return;
    self->Invoke("DelayTapToRetry", 1);
    scrCanvasManager* hud = scrCanvasManager::manager.get();
    if (hud && hud->failAdsButton) hud->failAdsButton->interactable = true;
  });
}

// The end panels' money counter: 0 up to the money earned over 2 s (in-cubic), shown on
// `label` as "+N$".
void scrGameManager::CountGainedMoney(Ref<Text> label, std::function<void()> done) {
  Ref<scrGameManager> self = this;
  gameOverMoneyCounter_ = 0;
  Tween tween = Tweens()
                    .To([self] { return self ? self->gameOverMoneyCounter_ : 0.0f; },
                        [self, label](float v) {
                          if (self) self->gameOverMoneyCounter_ = v;
                          if (label) label->SetText("+" + std::to_string(TruncateToInt(v)) + "$");
                        },
                        gainedMoney, 2.0f)
                    .SetEase(EaseType::InCubic)
                    .SetTarget(*this);
  if (done) tween.OnComplete(std::move(done));
}

void scrGameManager::DelayTapToRetry() {
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (hud && hud->tapToRetryLabel) hud->tapToRetryLabel->SetActive(true);
}

void scrGameManager::TriggerEvents() {
  for (size_t i = 0; i < EventList.size(); ++i) {
    const EventStruct& entry = EventList[i];
    if (entry.triggerCondition != TriggerCondition::onEnd &&
        entry.triggerCondition != currentCondition)
      continue;
    bool show = entry.triggerEvent == TriggerEvent::Enable;
    for (size_t s = 0; s < entry.subjects.size(); ++s) {
      if (GameObject* subject = entry.subjects[s].get()) {
        subject->SetActive(show);
      } else {
        LogLine("EventList[" + std::to_string(i) + "] \"" + entry.description + "\": subjects[" +
                std::to_string(s) + "] is empty; skipped");
      }
    }
  }
}

void scrGameManager::Restart() {
  Tweens().KillAll();
  if (currentCondition != TriggerCondition::onWin) {
    world().LoadScene(world().activeSceneName());
    return;
  }
  if (auto* hud = scrCanvasManager::manager.get()) {
    for (UpgradeStruct& entry : hud->upgradeList) {
      if (!entry.upgrade) continue;
      entry.upgrade->currentLevel = -1;
      entry.upgrade->ResetLevel();
    }
  }
  int index = world().activeSceneIndex();
  int count = world().sceneCount();
  // After the last level the game continues from build index 3; a build of fewer levels
  // has no index 3 and starts over from 0.
  int loopStart = count > 3 ? 3 : 0;
  world().LoadScene(index < count - 1 ? index + 1 : loopStart);
}

void scrGameManager::OnQuit() {
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (!hud) return;
  for (UpgradeStruct& entry : hud->upgradeList)
    if (entry.upgrade) entry.upgrade->currentLevel = 0;
}

}  // namespace mp
