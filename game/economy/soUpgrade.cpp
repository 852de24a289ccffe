#include "game/economy/soUpgrade.h"

#include "engine/Engine.h"
#include "engine/store/Store.h"

namespace mp {

// Stand-in, filled in by the economy work.
void soUpgrade::Upgrade(bool /*isSpendMoney*/, bool /*isAdReward*/) {}

void soUpgrade::ResetLevel() {
  Settings().SetInt(upgradeName, 0);
}

}  // namespace mp
