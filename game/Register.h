// Registers every game component and data-asset type with the engine's type registry,
// under the names level files use. Called once by the app before any scene loads.
#pragma once

namespace mp::game {

void RegisterGameTypes();

}  // namespace mp::game
