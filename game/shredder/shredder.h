// Registers the shredder output's component types with the engine's type registry.
// Stand-in: the types the level flow needs; the shredder work completes them.
#pragma once

namespace mp {

void RegisterShredderTypes();

}  // namespace mp
