// The screen a player sees when a level of the build list is refused by the data layer: the
// level's name and its faults (the same lines the log got) as plain text on a canvas, in place
// of an empty world. The world keeps running, so the player can still quit or go on.
#pragma once

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace mp::app {

// Wraps the world's scene builder (install it first) so that a refused scene builds this
// screen instead; the load still reports failure.
void ShowRefusedScenes(World& world);

// The screen itself: one canvas "RefusedLevel" with a Text "RefusedLevel/Message".
void BuildRefusedScreen(World& world, const SceneInfo& scene,
                        const std::vector<std::string>& faults);

}  // namespace mp::app
