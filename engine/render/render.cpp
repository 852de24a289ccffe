/*
 * Adds the Camera and Light types to the registry by name.
 */
#include "engine/core/Types.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

namespace mp {

void RegisterRenderTypes() {
  Types().Add<Camera>("Camera");
  Types().Add<Light>("Light");
}

}  // namespace mp
