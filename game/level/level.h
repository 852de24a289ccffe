// The level folder's registration: the types that join every subsystem of a level.
#pragma once

namespace mp {

void RegisterLevelTypes();

}  // namespace mp
