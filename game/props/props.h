// Registers the level props' component types (scrPlayer, conveyorBand, Rotate,
// MouseManager, scrCubeLevelCreator) with the engine's type registry.
#pragma once

namespace mp {

void RegisterPropsTypes();

}  // namespace mp
