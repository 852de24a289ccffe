/*
 * Copies the stored pacing settings onto the game manager, decides at each level end whether an
 * interstitial is due, and runs the game-over offer from tap to grant. The state lives in the
 * manager: LoadSettings fills the fields that ShowInterstitialAd reads, and the panel's callbacks
 * report back through the manager's hooks. A pacer lasts for one forwarded call, so sequences and
 * callbacks hold a Ref to the manager and never the pacer itself.
 */
#include "game/ads/AdPacer.h"

#include <string>

#include "engine/Engine.h"
#include "engine/store/Store.h"
#include "game/ads/scrTestAdPanel.h"
#include "game/common/Numbers.h"
#include "game/common/StoreKeys.h"
#include "game/economy/EconomyLedger.h"
#include "game/flow/scrGameManager.h"

namespace mp {
namespace {

// Waits, one look per frame, until a remote-settings hook completes the task.
Sequence AwaitRemoteConfig(std::shared_ptr<TaskCompletion> task) {
  while (!task->isCompleted()) co_await NextFrame{};
  // The result is not used: what the service delivers reaches the pacing through the store.
}

// A due interstitial waits while the end panel has its moment (the count-up, the confetti),
// then the test service shows it and reports its close. A level left sooner ends the wait
// with its manager, and the next level end decides again.
Sequence ShowInterstitialSoon(Ref<scrGameManager> gm) {
  // Both the wait and the panel can outlast the manager, so the Ref is tested after each.
  // OnInterstitialClose zeroes adTimer, so the timer restarts when the ad closes, not when it was
  // requested.
  co_await WaitSeconds{AdPacer::kInterstitialDelay};
  if (!gm) co_return;
  scrTestAdPanel::Show(gm->world(), scrTestAdPanel::Kind::Interstitial, "Interstitial", [gm](bool) {
    if (gm) gm->OnInterstitialClose();
  });
}

// Without the test service the request ends here, already logged by the caller; no panel opens, so
// no close hook follows from it.
void RequestInterstitial(scrGameManager& gm) {
  if (!AdPacer::TestService()) return;
  StartSequence(gm, ShowInterstitialSoon(Ref<scrGameManager>(&gm)));
}

// A rewarded video for the game-over offer: watched, the video hook and the grant run;
// closed early, the failure hook.
void RequestRewarded(scrGameManager& gm, const std::string& placement) {
  // Show's result is dropped: if it refuses, because a panel is already up or there is no HUD,
  // neither hook runs and nothing is granted.
  if (!AdPacer::TestService()) return;
  Ref<scrGameManager> self = &gm;
  scrTestAdPanel::Show(gm.world(), scrTestAdPanel::Kind::Rewarded, placement, [self](bool watched) {
    if (!self) return;
    if (!watched) {
      self->OnVideoFail();
      return;
    }
    // The watched flag is set before the grant because a GetTriple grant ends in Restart.
    self->OnVideoSuccess();
    self->GetRewardedAdBonus();
  });
}

}  // namespace

// ------------------------------------------------------------------ settings loader

SequenceHandle AdPacer::LoadSettings() {
  const Store& store = Settings();
  gm_.gainingMoneyMultiplierBonus = store.GetInt("gainingMoneyMultiplierBonus", 2);
  gm_.INTERSTITIAL_AD_TIME_INTERVAL = store.GetFloat("INTERSTITIAL_AD_TIME_INTERVAL", 30);
  // Flags that default to on accept only a stored 1, while those that default to off accept any
  // nonzero value: a stored 2 turns isHaveAdTimer off but isHaveAdFrequency on.
  gm_.isHaveAdTimer = store.GetInt("isHaveAdTimer", 1) == 1;
  gm_.isHaveAdFrequency = store.GetInt("isHaveAdFrequency", 0) != 0;
  gm_.INTERSTITIAL_AD_INTERVAL_DEPENDENCY =
      store.GetString("INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "AND");
  gm_.INTERSTITIAL_AD_FREQUENCY_INTERVAL = store.GetInt("INTERSTITIAL_AD_FREQUENCY_INTERVAL", 0);
  gm_.INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT =
      store.GetInt("INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT", 1);
  gm_.RESET_INTERSTITIAL_INTERVAL = store.GetInt("RESET_INTERSTITIAL_INTERVAL", 0) != 0;
  gm_.INTERSTITIALS_ACTIVE = store.GetInt("INTERSTITIALS_ACTIVE", 1) == 1;
  gm_.RV_RESET_INT_QUEUE = store.GetInt("RV_RESET_INT_QUEUE", 1) == 1;

  // Each load makes a new completion. The waiting sequence shares ownership of it, and the
  // remote-config hooks complete whichever one the manager holds at that time; success and failure
  // both end the wait.
  gm_.remoteConfigTaskCompletion = std::make_shared<TaskCompletion>();
  return StartSequence(gm_, AwaitRemoteConfig(gm_.remoteConfigTaskCompletion));
}

// ------------------------------------------------------------------ the decision

bool AdPacer::TestService() {
  return scrTestAdPanel::service == AdServiceEnum::Test;
}

void AdPacer::ShowInterstitialAd() {
  LogLine("ShowInterstitialAd");

  // A rewarded video watched since the last decision takes the place of this interstitial.
  // Clearing the flag limits that to one level end.
  if (gm_.isWatchedRW) {
    if (gm_.RV_RESET_INT_QUEUE) {
      gm_.adTimer = 0;
      gm_.canceledAdCount =
          SaturatingAdd(gm_.canceledAdCount, gm_.INTERSTITIAL_AD_FREQUENCY_INTERVAL);
    }
    gm_.isWatchedRW = false;
    LogLine("isWatchedRW: ");
    return;
  }

  // Any level but build index 0 is eligible at once. Level 0 must have been won or have come here
  // often enough: with a first-show setting of 3 and the counter at 0, two calls are turned away
  // and the third goes on.
  bool eligible = gm_.currentLevelID != 0;
  if (!eligible) eligible = Settings().GetInt(store_keys::LevelWon(gm_.currentLevelID), 0) != 0;
  if (!eligible) {
    gm_.firstLevelAttemptCounter = SaturatingAdd(gm_.firstLevelAttemptCounter, 1);
    eligible = gm_.firstLevelAttemptCounter >= gm_.INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT;
  }
  if (!eligible) {
    gm_.canceledAdCount = SaturatingAdd(gm_.canceledAdCount, 1);
    LogLine("canceledAdCount: " + std::to_string(gm_.canceledAdCount));
    return;
  }

  // One point for the timer and one for the frequency; a condition that is switched off gives its
  // point freely. With the default settings the frequency point is free, so an adTimer of 12
  // against 30 gives 1 and an adTimer of 31 gives 2.
  int control = 0;
  if (!gm_.isHaveAdTimer || gm_.adTimer >= gm_.INTERSTITIAL_AD_TIME_INTERVAL) ++control;
  if (gm_.isHaveAdFrequency) {
    gm_.canceledAdCount = SaturatingAdd(gm_.canceledAdCount, 1);
    if (gm_.canceledAdCount >= gm_.INTERSTITIAL_AD_FREQUENCY_INTERVAL) ++control;
  } else {
    ++control;
  }

  LogLine("control: " + std::to_string(control) + " : canceledAdCount " +
          std::to_string(gm_.canceledAdCount) + " : adTimer" + PlainNumber(gm_.adTimer) + "/" +
          PlainNumber(gm_.INTERSTITIAL_AD_TIME_INTERVAL));

  // Only the exact text "AND" asks for both points; with any other stored text one point is
  // enough.
  if (gm_.INTERSTITIAL_AD_INTERVAL_DEPENDENCY == "AND") {
    if (control == 2) {
      LogLine("ShowInterstitialAd REQUEST");
      RequestInterstitial(gm_);
      return;
    }
    LogLine("INTERSTITIAL_AD_INTERVAL_DEPENDENCY TRUE: " + std::to_string(control));
    return;
  }
  if (control >= 1) {
    LogLine("ShowInterstitialAd REQUEST");
    RequestInterstitial(gm_);
    return;
  }
  LogLine("INTERSTITIAL_AD_INTERVAL_DEPENDENCY FALSE: " + std::to_string(control));
}

// ------------------------------------------------------------------ rewarded offers

void AdPacer::WatchFailAdButton() {
  // FailAdCor is just a throttle: it runs for five waits of 0.1 s, then clears the handle, so a
  // double tap requests one video.
  if (gm_.failAdCoroutine && SequenceSystem().IsRunning(gm_.failAdCoroutine)) return;
  // Other reward types still make a request, under "NULL", but GetRewardedAdBonus grants nothing
  // for them.
  std::string placement = gm_.currentRewardType == RewardTypeEnum::GetTriple  ? "RV_GetTriple"
                          : gm_.currentRewardType == RewardTypeEnum::FillTank ? "RV_FillTank"
                                                                              : "NULL";
  gm_.failAdCoroutine = StartSequence(gm_, gm_.FailAdCor(placement));
  RequestRewarded(gm_, placement);
}

void AdPacer::GetRewardedAdBonus() {
  switch (gm_.currentRewardType) {
    case RewardTypeEnum::GetTriple:
      // Twice gainedMoney is added: with 50 gained, a balance of 200 becomes 300. If the credit is
      // refused, balance and store stay as they were, yet the restart still happens.
      if (EconomyLedger(gm_).IsFiniteCredit(gm_.currentMoney, 2 * gm_.gainedMoney, "money")) {
        gm_.currentMoney += 2 * gm_.gainedMoney;
        Settings().SetFloat(store_keys::kMoney, gm_.currentMoney);
      }
      gm_.Restart();
      return;
    case RewardTypeEnum::FillTank: {
      gm_.FillTank();
      // The count is kept per level number, such as "ads_watched_to_continue3" for level number 3,
      // and holds at INT_MAX.
      std::string key = "ads_watched_to_continue" + std::to_string(gm_.LevelNumber());
      Settings().SetInt(key, SaturatingAdd(Settings().GetInt(key, 0), 1));
      return;
    }
    default:
      return;
  }
}

}  // namespace mp
