/*
 * Passes one call on to the registration function of each game subsystem in turn; a subsystem's
 * types are listed in its own function, so only a new subsystem needs a line here.
 */
#include "game/Register.h"

#include "game/ads/ads.h"
#include "game/crane/crane.h"
#include "game/economy/economy.h"
#include "game/flow/flow.h"
#include "game/forklift/forklift.h"
#include "game/level/level.h"
#include "game/props/props.h"
#include "game/shredder/shredder.h"
#include "game/ui/hud.h"

namespace mp::game {

void RegisterGameTypes() {
  RegisterEconomyTypes();
  RegisterCraneTypes();
  RegisterShredderTypes();
  RegisterPropsTypes();
  RegisterForkliftTypes();
  RegisterFlowTypes();
  RegisterAdsTypes();
  RegisterHudTypes();
  RegisterLevelTypes();
}

}  // namespace mp::game
