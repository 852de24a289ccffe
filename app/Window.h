// The window host: `magpile play`. Opens a resizable portrait window (SDL2 + GL ES 3.0),
// loads the level and runs the engine's frames on the real frame time, capped at the
// World's target frame rate, drawing each with the renderer; mouse, touch and keys go to the
// World's input. F1 shows the developer overlay. Closing the window runs the quit step.
#pragma once

#include "app/HostOptions.h"

namespace mp {
class World;
}

namespace mp::app {

// Exit codes: 0 closed; 1 the window, the build list or the first scene failed, or a probe
// was not found; 2 bad options.
int RunWindow(const HostOptions& options);

}  // namespace mp::app
