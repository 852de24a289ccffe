// HostOptions: what the two hosts are asked to do, one struct for both: `magpile play` (a
// window, RunWindow) and `magpile run` (headless at a fixed frame time, RunHeadless). Fields
// under "window" or "headless run" are read by that host only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ReferenceScreen.h"

namespace mp::app {

struct HostOptions {
  int level = 0;            // build index to load first
  std::string storePath;    // empty: the user's settings store; ":memory:" keeps nothing
  std::string assetsDir;    // empty: DefaultAssetsDir()
  uint32_t seed = 12345;    // the random generator's seed
  std::string inputScript;  // path of a JSON input script, or empty; frames count from the first
  std::string recordPath;   // where to write the session's input as a script, or empty
  int frames = -1;          // frames to run; -1: no frame limit
  double seconds = -1;      // game seconds to run; -1: no time limit
  std::string screenshot;   // PNG of the last frame, written on the way out; empty for none
  std::vector<std::string> probes;  // "Type.field" values printed after the quit step

  // Window
  int width = kReferenceWidth;  // window size in pixels
  int height = kReferenceHeight;
  bool headless = false;  // SDL's offscreen driver: no display needed, nothing shown
  bool overlay = false;   // start with the developer overlay shown
  // The sound files arrive after start (the web build fetches them after the first frame):
  // the sound device opens at WindowSession::SoundsArrived, silent until then.
  bool soundsLater = false;

  // Headless run (frames, or seconds / dt rounded, or kDefaultRunSeconds when neither is given)
  double dt = 1.0 / 60.0;  // seconds per frame
  std::string banner;      // a first stdout line, or empty
  // The autoplay bot plays (Autoplay.h), with a log line per attempt; it gives an attempt
  // up after autoplayMaxSeconds of play.
  bool autoplay = false;
  double autoplayMaxSeconds = 240;
  bool logStoreWrites = false;  // "store writing ..." before and "store write ..." after each write
};

// The assets folder: MAGPILE_ASSETS from the environment, else the build's assets/.
std::string DefaultAssetsDir();

}  // namespace mp::app
