// `magpile run`: the game without a window, at a fixed frame time, with the engine log on
// stdout one line each, an optional input script and `--dump` probes printed at the end.
// Also the stand-in for `magpile play` until the window exists.
#pragma once

#include <string>

#include "app/HostOptions.h"

namespace mp::app {

// Frames run when neither frames nor seconds are given.
constexpr double kDefaultRunSeconds = 10;

// Exit codes: 0 done; 1 the build list or the first scene was refused, or a probe was not
// found; 2 bad options or a bad input script.
int RunHeadless(const HostOptions& options);

}  // namespace mp::app
