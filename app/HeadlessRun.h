// `magpile run`: the game without a window, at a fixed frame time, with the engine log on
// stdout one line each, an optional input script and `--dump` probes printed at the end.
// Also the stand-in for `magpile play` until the window exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mp::app {

struct RunOptions {
  std::string assetsDir;    // empty: DefaultAssetsDir()
  std::string storePath;    // empty: Store::DefaultPath(); ":memory:" keeps nothing
  int level = 0;            // build index to load first
  int frames = -1;          // frames to run, or
  double seconds = -1;      // game seconds to run (frames = seconds / dt, rounded)
  double dt = 1.0 / 60.0;   // seconds per frame
  uint32_t seed = 12345;    // the random generator's seed
  std::string inputScript;  // path of a JSON input script, or empty
  std::string recordPath;   // where to write the session's input as a script, or empty
  std::vector<std::string> probes;
  std::string banner;      // a first stdout line, or empty
  std::string screenshot;  // PNG of the last frame, rendered offscreen; empty for none

  // The autoplay bot plays (Autoplay.h), with a log line per attempt; it gives an attempt
  // up after autoplayMaxSeconds of play.
  bool autoplay = false;
  double autoplayMaxSeconds = 240;
  bool logStoreWrites = false;  // "store writing ..." before and "store write ..." after each write
};

// Frames run when neither frames nor seconds are given.
constexpr double kDefaultRunSeconds = 10;

// The assets folder: MAGPILE_ASSETS from the environment, else the build's assets/.
std::string DefaultAssetsDir();

// Exit codes: 0 done; 1 the build list or the first scene was refused, or a probe was not
// found; 2 bad options or a bad input script.
int RunHeadless(const RunOptions& options);

}  // namespace mp::app
