// The renderer's camera: Camera itself lives in core (audio listens from it too); this header
// adds the registration of the renderer's component types. Nothing here is owned.
#pragma once

#include "engine/core/Camera.h"

namespace mp {

// Adds "Camera" and "Light" to the type registry.
void RegisterRenderTypes();

}  // namespace mp
