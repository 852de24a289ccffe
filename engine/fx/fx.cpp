/*
 * Adds the effect component types to the type registry; a static flag makes repeated calls return
 * without registering twice.
 */
#include "engine/fx/fx.h"

#include "engine/core/Types.h"

namespace mp {

void RegisterFxTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  Types().Add<Animator>("Animator");
  Types()
      .Add<ParticleSystem>("ParticleSystem")
      .Operation("Play", &ParticleSystem::Play)
      .Operation("Stop", &ParticleSystem::Stop);
  Types().Add<MeshRenderer>("MeshRenderer");
}

}  // namespace mp
