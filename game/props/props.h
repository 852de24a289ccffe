// Registers the level props' component types with the engine's type registry.
// Stand-in: the types the level flow needs; the props work completes them.
#pragma once

namespace mp {

void RegisterPropsTypes();

}  // namespace mp
