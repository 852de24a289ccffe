// Registers the economy's data-asset and component types with the engine's type registry.
// Stand-in: only soUpgrade so far; the economy work adds its subclasses.
#pragma once

namespace mp {

void RegisterEconomyTypes();

}  // namespace mp
