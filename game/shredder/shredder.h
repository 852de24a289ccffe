// Registers the shredder output's component types with the engine's type registry.
// Owned by the shredder output: coins, money hole, money texts and the scrap belt.
#pragma once

namespace mp {

void RegisterShredderTypes();

}  // namespace mp
