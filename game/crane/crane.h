// Registers the crane's component types with the engine's type registry.
// Stand-in: the types the level flow needs; the crane work completes them.
#pragma once

namespace mp {

void RegisterCraneTypes();

}  // namespace mp
