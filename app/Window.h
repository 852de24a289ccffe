// The window host: `magpile play`. Opens a resizable portrait window (SDL2 + GL ES 3.0),
// loads the level and runs the engine's frames on the real frame time, capped at the
// World's target frame rate, drawing each with the renderer; mouse, touch and keys go to the
// World's input. F1 shows the developer overlay. Closing the window runs the quit step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mp {
class World;
}

namespace mp::app {

struct WindowOptions {
  int level = 0;          // build index to open first
  std::string storePath;  // empty: the user's settings store; ":memory:" keeps nothing
  std::string assetsDir;  // empty: DefaultAssetsDir()
  int width = 540;        // window size in pixels
  int height = 960;
  uint32_t seed = 12345;  // the random generator's seed
  // For scripted and unattended runs:
  std::string inputScript;          // events applied as in `run`, frames counted from the first
  int frames = -1;                  // quit after this many frames; -1 runs until the window closes
  double seconds = -1;              // quit once this much game time has passed; -1: no limit
  std::string screenshot;           // PNG of the last frame drawn, written on the way out
  std::string recordPath;           // where to write the session's input as a script, or empty
  bool headless = false;            // SDL's offscreen driver: no display needed, nothing shown
  bool overlay = false;             // start with the developer overlay shown
  std::vector<std::string> probes;  // "Type.field" values printed after the quit step
};

// Exit codes: 0 closed; 1 the window, the build list or the first scene failed, or a probe
// was not found; 2 bad options.
int RunWindow(const WindowOptions& options);

}  // namespace mp::app
