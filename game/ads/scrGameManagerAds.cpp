// Ad pacing and rewarded offers, kept in the game manager: the loader of the stored pacing
// settings with its wait for the remote-settings service, the interstitial decision at each
// level end (logged; with the test service, a due interstitial is shown), the hooks an ad
// service and a remote-settings service call, the game-over offer button and the grants.
#include <string>

#include "engine/Engine.h"
#include "engine/store/Store.h"
#include "game/ads/scrTestAdPanel.h"
#include "game/economy/soUpgrade.h"
#include "game/common/Numbers.h"
#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {

// ------------------------------------------------------------------ settings loader

namespace {
// Waits, one look per frame, until a remote-settings hook completes the task.
Sequence AwaitRemoteConfig(std::shared_ptr<TaskCompletion> task) {
  while (!task->isCompleted()) co_await NextFrame{};
  // The result is not used: what the service delivers reaches the pacing through the store.
}
}  // namespace

SequenceHandle scrGameManager::StartGameAsync() {
  const Store& store = Settings();
  gainingMoneyMultiplierBonus = store.GetInt("gainingMoneyMultiplierBonus", 2);
  INTERSTITIAL_AD_TIME_INTERVAL = store.GetFloat("INTERSTITIAL_AD_TIME_INTERVAL", 30);
  isHaveAdTimer = store.GetInt("isHaveAdTimer", 1) == 1;
  isHaveAdFrequency = store.GetInt("isHaveAdFrequency", 0) != 0;
  INTERSTITIAL_AD_INTERVAL_DEPENDENCY =
      store.GetString("INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "AND");
  INTERSTITIAL_AD_FREQUENCY_INTERVAL = store.GetInt("INTERSTITIAL_AD_FREQUENCY_INTERVAL", 0);
  INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT = store.GetInt("INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT", 1);
  RESET_INTERSTITIAL_INTERVAL = store.GetInt("RESET_INTERSTITIAL_INTERVAL", 0) != 0;
  INTERSTITIALS_ACTIVE = store.GetInt("INTERSTITIALS_ACTIVE", 1) == 1;
  RV_RESET_INT_QUEUE = store.GetInt("RV_RESET_INT_QUEUE", 1) == 1;

  remoteConfigTaskCompletion = std::make_shared<TaskCompletion>();
  return StartSequence(*this, AwaitRemoteConfig(remoteConfigTaskCompletion));
}

void scrGameManager::OnRemoteConfigLoadingSucceeded(
    const std::map<std::string, std::string>& /*remoteConfig*/) {
  // Called before any loader ran (a debug start) or a second time: nothing to complete.
  if (remoteConfigTaskCompletion) remoteConfigTaskCompletion->TrySetResult(true);
}

void scrGameManager::OnRemoteConfigLoadingFailed() {
  if (remoteConfigTaskCompletion) remoteConfigTaskCompletion->TrySetResult(false);
}

bool scrGameManager::TryGetIntValue(const std::string& /*_key*/, int& /*_result*/) {
  return false;
}

// ------------------------------------------------------------------ the test service

namespace {

bool TestService() {
  return scrTestAdPanel::service == AdServiceEnum::Test;
}

// A due interstitial: the test service shows it and reports its close.
void RequestInterstitial(scrGameManager& gm) {
  if (!TestService()) return;
  Ref<scrGameManager> self = &gm;
  scrTestAdPanel::Show(gm.world(), scrTestAdPanel::Kind::Interstitial, "Interstitial",
                       [self](bool) {
                         if (self) self->OnInterstitialClose();
                       });
}

// A rewarded video for the game-over offer: watched, the video hook and the grant run;
// closed early, the failure hook.
void RequestRewarded(scrGameManager& gm, const std::string& placement) {
  if (!TestService()) return;
  Ref<scrGameManager> self = &gm;
  scrTestAdPanel::Show(gm.world(), scrTestAdPanel::Kind::Rewarded, placement, [self](bool watched) {
    if (!self) return;
    if (!watched) {
      self->OnVideoFail();
      return;
    }
    self->OnVideoSuccess();
    self->GetRewardedAdBonus();
  });
}

}  // namespace

// ------------------------------------------------------------------ the decision

void scrGameManager::ShowInterstitialAd() {
  LogLine("ShowInterstitialAd");

  if (isWatchedRW) {
    if (RV_RESET_INT_QUEUE) {
      adTimer = 0;
      canceledAdCount = SaturatingAdd(canceledAdCount, INTERSTITIAL_AD_FREQUENCY_INTERVAL);
    }
    isWatchedRW = false;
    LogLine("isWatchedRW: ");
    return;
  }

  bool eligible = currentLevelID != 0;
  if (!eligible) eligible = Settings().GetInt("lvl" + std::to_string(currentLevelID), 0) != 0;
  if (!eligible) {
    firstLevelAttemptCounter = SaturatingAdd(firstLevelAttemptCounter, 1);
    eligible = firstLevelAttemptCounter >= INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT;
  }
  if (!eligible) {
    canceledAdCount = SaturatingAdd(canceledAdCount, 1);
    LogLine("canceledAdCount: " + std::to_string(canceledAdCount));
    return;
  }

  int control = 0;
  if (!isHaveAdTimer || adTimer >= INTERSTITIAL_AD_TIME_INTERVAL) ++control;
  if (isHaveAdFrequency) {
    canceledAdCount = SaturatingAdd(canceledAdCount, 1);
    if (canceledAdCount >= INTERSTITIAL_AD_FREQUENCY_INTERVAL) ++control;
  } else {
    ++control;
  }

  LogLine("control: " + std::to_string(control) + " : canceledAdCount " +
          std::to_string(canceledAdCount) + " : adTimer" + PlainNumber(adTimer) + "/" +
          PlainNumber(INTERSTITIAL_AD_TIME_INTERVAL));

  if (INTERSTITIAL_AD_INTERVAL_DEPENDENCY == "AND") {
    if (control == 2) {
      LogLine("ShowInterstitialAd REQUEST");
      RequestInterstitial(*this);
      return;
    }
    LogLine("INTERSTITIAL_AD_INTERVAL_DEPENDENCY TRUE: " + std::to_string(control));
    return;
  }
  if (control >= 1) {
    LogLine("ShowInterstitialAd REQUEST");
    RequestInterstitial(*this);
    return;
  }
  LogLine("INTERSTITIAL_AD_INTERVAL_DEPENDENCY FALSE: " + std::to_string(control));
}

void scrGameManager::OnInterstitialClose() {
  adTimer = 0;
}
void scrGameManager::OnVideoSuccess() {
  isWatchedRW = true;
}

// ------------------------------------------------------------------ rewarded offers

void scrGameManager::WatchFailAdButton() {
  if (failAdCoroutine && SequenceSystem().IsRunning(failAdCoroutine)) return;
  std::string placement = currentRewardType == RewardTypeEnum::GetTriple  ? "RV_GetTriple"
                          : currentRewardType == RewardTypeEnum::FillTank ? "RV_FillTank"
                                                                          : "NULL";
  failAdCoroutine = StartSequence(*this, FailAdCor(placement));
  RequestRewarded(*this, placement);
}

Sequence scrGameManager::FailAdCor(std::string _adName) {
  LogLine("FailAdCor " + _adName + " currentRewardType " +
          std::string(RewardTypeName(currentRewardType)));
  for (int i = 0; i < 5; ++i) co_await WaitSeconds{0.1f};
  failAdCoroutine = {};
}

bool scrGameManager::IsRewardedAdAvalible(const std::string& /*_adName*/) {
  return TestService();
}

void scrGameManager::GetRewardedAdBonus() {
  switch (currentRewardType) {
    case RewardTypeEnum::GetTriple:
      if (IsFiniteCredit(currentMoney, 2 * gainedMoney, "money")) {
        currentMoney += 2 * gainedMoney;
        Settings().SetFloat("Money", currentMoney);
      }
      Restart();
      return;
    case RewardTypeEnum::FillTank: {
      FillTank();
      std::string key = "ads_watched_to_continue" + std::to_string(LevelNumber());
      Settings().SetInt(key, SaturatingAdd(Settings().GetInt(key, 0), 1));
      return;
    }
    default:
      return;
  }
}

void scrGameManager::GetAdReward() {
  if (currentAdReward) currentAdReward->Upgrade(true, true);
}

void scrGameManager::GetAdPermaReward() {
  if (currentAdPermaReward) currentAdPermaReward->Upgrade(true, true);
}

}  // namespace mp
