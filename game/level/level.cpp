/*
 * Adds the prefab database type to the engine's registry by name.
 */
#include "game/level/level.h"

#include "engine/core/Types.h"
#include "game/level/soPrefabDatabase.h"

namespace mp {

void RegisterLevelTypes() {
  Types().Add<soPrefabDatabase>("soPrefabDatabase");
}

}  // namespace mp
