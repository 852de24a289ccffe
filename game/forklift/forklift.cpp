/*
 * Adds the three forklift component types to the engine's type registry by name, declaring
 * Joystick as SnappingJoystick's base.
 */
#include "game/forklift/forklift.h"

#include "game/forklift/SnappingJoystick.h"
#include "game/forklift/scrForkLiftPalet.h"
#include "game/forklift/scrForklift.h"

namespace mp {

void RegisterForkliftTypes() {
  Types().Add<scrForklift>("scrForklift");
  Types().Add<scrForkLiftPalet>("scrForkLiftPalet");
  Types().Add<SnappingJoystick>("SnappingJoystick").Base<Joystick>();
}

}  // namespace mp
