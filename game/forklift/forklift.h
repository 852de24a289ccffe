// Registers the forklift's component types (scrForklift, scrForkLiftPalet, SnappingJoystick)
// with the engine's type registry.
#pragma once

namespace mp {

void RegisterForkliftTypes();

}  // namespace mp
