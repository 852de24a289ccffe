#include "game/economy/economy.h"

#include "engine/core/Types.h"
#include "game/economy/soUpgrade.h"

namespace mp {

void RegisterEconomyTypes() {
  Types().Add<soUpgrade>("soUpgrade");
}

}  // namespace mp
