// AdPacer: a level's advertisement logic: the loader of the stored pacing settings with its
// wait for the remote-settings service, the interstitial decision at each level end (logged;
// with the test service a due interstitial shows once the end panel has had a moment), the
// game-over offer button and its grants. It works on the game manager's pacing statics and
// offer fields (probes and tests name them) and owns nothing; the manager makes one for each
// operation it forwards.
#pragma once

#include "engine/sequence/Sequence.h"

namespace mp {

class scrGameManager;

class AdPacer {
 public:
  explicit AdPacer(scrGameManager& gm) : gm_(gm) {}

  // Reads the pacing settings from the store and starts the wait for the remote settings.
  SequenceHandle LoadSettings();
  // The level end's decision: logs it, and with the test service shows a due interstitial.
  void ShowInterstitialAd();
  // The game-over offer button: once per 0.5 s, requests the offer's rewarded video.
  void WatchFailAdButton();
  // A watched offer: three times the level's money (then a restart), or a full tank.
  void GetRewardedAdBonus();

  // Seconds of the end panel before a due interstitial shows (test service).
  static constexpr float kInterstitialDelay = 2.5f;

  // The test advertisement service is the process's choice.
  static bool TestService();

 private:
  scrGameManager& gm_;
};

}  // namespace mp
