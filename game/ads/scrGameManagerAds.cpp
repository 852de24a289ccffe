// The game manager's ad operations: the pacing and the offers forward to the ad pacer; the
// hooks an ad service and a remote-settings service call stay here.
#include <string>

#include "engine/Engine.h"
#include "game/ads/AdPacer.h"
#include "game/economy/soUpgrade.h"
#include "game/flow/scrGameManager.h"

namespace mp {

// ------------------------------------------------------------------ settings loader

SequenceHandle scrGameManager::StartGameAsync() {
  return AdPacer(*this).LoadSettings();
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

// ------------------------------------------------------------------ the decision

void scrGameManager::ShowInterstitialAd() {
  AdPacer(*this).ShowInterstitialAd();
}

void scrGameManager::OnInterstitialClose() {
  adTimer = 0;
}
void scrGameManager::OnVideoSuccess() {
  isWatchedRW = true;
}

// ------------------------------------------------------------------ rewarded offers

void scrGameManager::WatchFailAdButton() {
  AdPacer(*this).WatchFailAdButton();
}

Sequence scrGameManager::FailAdCor(std::string _adName) {
  LogLine("FailAdCor " + _adName + " currentRewardType " +
          std::string(RewardTypeName(currentRewardType)));
  for (int i = 0; i < 5; ++i) co_await WaitSeconds{0.1f};
  failAdCoroutine = {};
}

bool scrGameManager::IsRewardedAdAvalible(const std::string& /*_adName*/) {
  return AdPacer::TestService();
}

void scrGameManager::GetRewardedAdBonus() {
  AdPacer(*this).GetRewardedAdBonus();
}

void scrGameManager::GetAdReward() {
  if (currentAdReward) currentAdReward->Upgrade(true, true);
}

void scrGameManager::GetAdPermaReward() {
  if (currentAdPermaReward) currentAdPermaReward->Upgrade(true, true);
}

}  // namespace mp
