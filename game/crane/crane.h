// Registers the crane's component types with the engine's type registry.
// Owned by the crane: the controller, the magnet and the junk items.
#pragma once

namespace mp {

void RegisterCraneTypes();

}  // namespace mp
