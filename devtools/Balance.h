// `magpile balance`: the autoplay bot plays every level in build order from an empty store,
// in one process at a fixed frame time without a window, and a table shows what each level
// took. A level the bot does not win within the allowed attempts fails the balance.
#pragma once

#include <string>

namespace mp::app {

struct BalanceOptions {
  std::string assetsDir;        // empty: DefaultAssetsDir()
  int maxAttempts = 5;          // attempts at one level
  double maxPlaySeconds = 240;  // game seconds of play per attempt before the bot gives up
  double dt = 1.0 / 60.0;       // seconds per frame
  unsigned seed = 12345;
  bool verbose = false;  // also print the engine's log lines
};

// Prints a progress line per level and the table. Exit codes: 0 every level won; 1 a level
// was not won (or was refused); 2 the build list could not be read.
int RunBalance(const BalanceOptions& options);

}  // namespace mp::app
