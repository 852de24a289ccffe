// `magpile soak`: many autoplay level plays in one process (a play is one attempt at a
// level, won or lost), going through the build list as the game does. Prints the resident
// memory after the 10th and after the last play's level load, and fails when the last is
// more than 10% above the 10th: a level load must give back what the last level took.
// Under AddressSanitizer freed memory waits in its quarantine (256 MB by default) and counts
// as resident until the quarantine is full; ASAN_OPTIONS=quarantine_size_mb=16 keeps the
// figure about the game's own memory.
#pragma once

#include <string>

namespace mp::app {

struct SoakOptions {
  std::string assetsDir;  // empty: DefaultAssetsDir()
  std::string storePath = ":memory:";
  int plays = 200;
  double maxPlaySeconds = 120;  // game seconds of play per attempt before the bot gives up
  double dt = 1.0 / 60.0;
  unsigned seed = 12345;
  double allowedGrowth = 0.10;  // of the resident memory after the 10th play
};

// Exit codes: 0 done within the allowed growth; 1 memory grew more, or a play never ended;
// 2 the build list could not be read.
int RunSoak(const SoakOptions& options);

}  // namespace mp::app
