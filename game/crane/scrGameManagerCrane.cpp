// The game manager's reach into the crane for the subsystems below it (the HUD's joystick
// and vibration switch, the power upgrade's hold limit); each does nothing without its part.
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/flow/scrGameManager.h"

namespace mp {

Joystick* scrGameManager::CraneJoystick() const {
  return magnetController ? magnetController->joystick.get() : nullptr;
}

void scrGameManager::SetMagnetVibration(bool on) {
  if (magnet) magnet->isVibrationOn = on;
}

void scrGameManager::RaiseItemWeightLimit(float increase) {
  if (magnet) magnet->itemWeightLimit += increase;
}

}  // namespace mp
