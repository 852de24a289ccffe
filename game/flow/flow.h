// Registers the game flow's component types (the game manager and the timeline's action
// components) and their operations with the engine's type registry, and the game
// manager's static fields as run probes. Called once by RegisterGameTypes.
#pragma once

namespace mp {

void RegisterFlowTypes();

}  // namespace mp
