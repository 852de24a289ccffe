// Registers the game manager's ad-pacing and rewarded-offer operations (the hooks an ad
// service or a remote-settings service calls, the offer button and the grants) with the
// engine's type registry, so controls and input scripts can name them.
#pragma once

namespace mp {

void RegisterAdsTypes();

}  // namespace mp
