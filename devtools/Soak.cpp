/*
 * Plays a set number of levels with the autoplay bot and compares the process's resident memory at
 * an early play with that at the last. AutoplayCampaign does the playing, and each NextAttempt
 * call ends one play. What the first plays load once and keep is already in the baseline, so it
 * does not count as growth.
 */
#include "devtools/Soak.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "bot/Autoplay.h"

namespace mp::app {

namespace {

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

double Megabytes(size_t bytes) {
  return double(bytes) / (1024.0 * 1024.0);
}

}  // namespace

int RunSoak(const SoakOptions& options) {
  CampaignOptions campaign;
  campaign.assetsDir = options.assetsDir;
  campaign.storePath = options.storePath;
  campaign.seed = options.seed;
  campaign.dt = options.dt;
  campaign.bot.maxPlaySeconds = options.maxPlaySeconds;
  AutoplayCampaign game(campaign);
  std::string error;
  if (!game.Start(0, error)) {
    fmt::print(stderr, "soak: {}\n", error);
    return 2;
  }
  // A play ends at the load of the next level; each play is given its cap and time for menus.
  long budget = long(std::ceil((options.maxPlaySeconds + 200) / options.dt));
  // With 10 plays or fewer, the baseline and the last reading both follow the final play, so
  // growth comes out near zero.
  int baselinePlay = std::min(10, options.plays);
  size_t baseline = 0, last = 0;
  int won = 0;
  for (int play = 1; play <= options.plays; ++play) {
    // A play that overruns its budget ends the soak at once, with no memory verdict.
    std::optional<AttemptRecord> r = game.NextAttempt(budget);
    if (!r) {
      Print(fmt::format("soak: play {} did not end within {:g} s of game time", play,
                        double(budget) * options.dt));
      return 1;
    }
    won += r->won ? 1 : 0;
    Print(fmt::format("soak: play {}: {} [resident {:.1f} MB]", play, DescribeAttempt(*r),
                      Megabytes(ResidentBytes())));
    if (play == baselinePlay) {
      baseline = ResidentBytes();
      Print(
          fmt::format("soak: resident memory after play {}: {:.1f} MB", play, Megabytes(baseline)));
    }
    if (play == options.plays) last = ResidentBytes();
  }
  // From 100 MB to 112 MB gives 0.12, printed as +12.0% and above the default limit of 0.10. A
  // baseline of 0 would divide by zero, so growth is then set to 0.
  double growth = baseline ? double(last) / double(baseline) - 1 : 0;
  Print(fmt::format("soak: resident memory after play {}: {:.1f} MB ({:+.1f}% from play {})",
                    options.plays, Megabytes(last), growth * 100, baselinePlay));
  Print(fmt::format("soak: {} plays, {} won, {:.0f} s of game time", options.plays, won,
                    double(game.frames()) * options.dt));
  // Has to come before the growth test, which a failed reading would pass with its growth of 0.
  if (baseline == 0) {
    Print("soak: could not read /proc/self/statm");
    return 1;
  }
  if (growth > options.allowedGrowth) {
    Print(fmt::format("soak: memory grew by more than {:g}%", options.allowedGrowth * 100));
    return 1;
  }
  return 0;
}

}  // namespace mp::app
