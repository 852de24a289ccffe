// Registers the economy's types with the engine's type registry: the upgrade data assets
// (soUpgrade and its six subclasses) and the upgrade button's argument carrier.
#pragma once

namespace mp {

void RegisterEconomyTypes();

}  // namespace mp
