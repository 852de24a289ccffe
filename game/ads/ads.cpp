/*
 * Puts the manager's ad operations and the test panel's Close into the type registry, each under
 * the text that callers use, so renaming an entry breaks the controls and scripts that name it.
 */
#include "game/ads/ads.h"

#include "game/ads/scrTestAdPanel.h"
#include "game/flow/scrGameManager.h"

namespace mp {

void RegisterAdsTypes() {
  using G = scrGameManager;
  // OnRemoteConfigLoadingSucceeded takes a map, so a lambda wraps it and passes an empty one,
  // which the hook ignores.
  Types()
      .Add<G>("scrGameManager")
      .Operation("ShowInterstitialAd", &G::ShowInterstitialAd)
      .Operation("OnInterstitialClose", &G::OnInterstitialClose)
      .Operation("OnInterstitialFail", &G::OnInterstitialFail)
      .Operation("OnVideoSuccess", &G::OnVideoSuccess)
      .Operation("OnVideoFail", &G::OnVideoFail)
      .Operation("OnVideoCancel", &G::OnVideoCancel)
      .Operation("ShowForcedAdLoop", &G::ShowForcedAdLoop)
      .Operation("OnRemoteConfigLoadingSucceeded",
                 std::function<void(G&)>([](G& g) { g.OnRemoteConfigLoadingSucceeded({}); }))
      .Operation("OnRemoteConfigLoadingFailed", &G::OnRemoteConfigLoadingFailed)
      .Operation("WatchFailAdButton", &G::WatchFailAdButton)
      .Operation("GetRewardedAdBonus", &G::GetRewardedAdBonus)
      .Operation("GetAdReward", &G::GetAdReward)
      .Operation("GetAdPermaReward", &G::GetAdPermaReward);
  // The panel's own close button names this operation in its UiCall.
  Types().Add<scrTestAdPanel>("scrTestAdPanel").Operation("Close", &scrTestAdPanel::Close);
}

}  // namespace mp
