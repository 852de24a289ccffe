// Audio: clips (WAV files under assets/sounds/), AudioSource components and the World's
// AudioSystem with its backend (silent when there is no sound device; it still keeps
// time). Game code includes this header only.
#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace mp {

// Registers AudioSource (operations Play, Stop, Pause, UnPause) with the type registry.
// Safe to call more than once.
void RegisterAudioTypes();

}  // namespace mp
