// Effects: animator parameters and their procedural motions, particle bursts, mesh
// renderers with per-renderer materials and texture offsets, device vibration and the
// cursor. Game code includes this header only.
#pragma once

#include "engine/fx/Animator.h"
#include "engine/fx/Device.h"
#include "engine/fx/FxSystem.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"

namespace mp {

// Registers Animator, ParticleSystem (operations Play, Stop) and MeshRenderer with the
// type registry. Safe to call more than once.
void RegisterFxTypes();

}  // namespace mp
