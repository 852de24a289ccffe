/*
 * Adds AudioSource and its four operations to the type registry by name; a static flag makes later
 * calls return at once.
 */
#include "engine/audio/audio.h"

#include "engine/core/Types.h"

namespace mp {

void RegisterAudioTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  Types()
      .Add<AudioSource>("AudioSource")
      .Operation("Play", &AudioSource::Play)
      .Operation("Stop", &AudioSource::Stop)
      .Operation("Pause", &AudioSource::Pause)
      .Operation("UnPause", &AudioSource::UnPause);
}

}  // namespace mp
