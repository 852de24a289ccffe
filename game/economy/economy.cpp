/*
 * Adds soUpgrade and its six subclasses to the engine's type registry, each under a string equal
 * to its class name.
 */
#include "game/economy/economy.h"

#include "engine/core/Types.h"
#include "game/economy/scrMoneyMultiplierUpgrade.h"
#include "game/economy/soFuelUpgrade.h"
#include "game/economy/soGasTankPermaUpgrade.h"
#include "game/economy/soLengthUpgrade.h"
#include "game/economy/soPowerUpgrade.h"
#include "game/economy/soSizeUpgrade.h"
#include "game/economy/soUpgrade.h"

namespace mp {

// The strings are the spellings that asset data carries in its "type" entry, so renaming a class
// must leave its string alone or change the data with it.
void RegisterEconomyTypes() {
  Types().Add<soUpgrade>("soUpgrade");
  Types().Add<scrMoneyMultiplierUpgrade>("scrMoneyMultiplierUpgrade").Base<soUpgrade>();
  Types().Add<soFuelUpgrade>("soFuelUpgrade").Base<soUpgrade>();
  Types().Add<soGasTankPermaUpgrade>("soGasTankPermaUpgrade").Base<soUpgrade>();
  Types().Add<soLengthUpgrade>("soLengthUpgrade");
  Types().Add<soPowerUpgrade>("soPowerUpgrade");
  Types().Add<soSizeUpgrade>("soSizeUpgrade");
}

}  // namespace mp
