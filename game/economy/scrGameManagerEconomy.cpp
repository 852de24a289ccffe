// The game manager's money, gas and upgrade-effect operations that level start-up, the frame
// step and the rewarded offers call. Stand-ins, filled in by the economy work.
#include "game/flow/scrGameManager.h"

namespace mp {

void scrGameManager::HandleUpgradeButtons() {}               // stand-in: refreshes the shop buttons
void scrGameManager::FillTank() {}                           // stand-in: refills gas to continue
void scrGameManager::GetBonusLengthScale(float /*_val*/) {}  // stand-in: crane reach

}  // namespace mp
