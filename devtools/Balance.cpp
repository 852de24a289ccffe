/*
 * Plays the campaign with the autoplay bot and sums up how each level went. RunBalance takes one
 * AttemptRecord at a time from AutoplayCampaign, Note folds it into that level's LevelRow, and
 * Progress and PrintTable turn the rows into text. The loop ends when every row is done or when an
 * attempt overruns its frame budget. The exit code comes from the rows, so a level that was never
 * reached counts as not won.
 */
#include "devtools/Balance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <fmt/format.h>

#include "bot/Autoplay.h"
#include "engine/core/World.h"

namespace mp::app {

namespace {

// One level's running total, kept at the level's index in the build list. It starts with just the
// scene name, so a level never reached still shows in the table, with "?" as its kind and "failed"
// for attempts.
struct LevelRow {
  std::string scene, kind;
  int junk = 0;
  float goal = 0;
  int attempts = 0;
  double seconds = 0;  // play, summed over the attempts
  bool won = false;
  bool done = false;  // won, or left after the last attempt
  float gasLeft = 0;
  float money = 0;
  float bestPoints = 0;
  int upgradeTaps = 0;    // upgrade purchases over the attempts
  int permanentTaps = 0;  // of them, permanent ones
  std::string why;        // why it was not won
};

// Flushed line by line so progress shows at once even when the output goes to a pipe or file. It
// also serves as the campaign's log sink in verbose runs.
void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The longest a level may run: every attempt at its cap, with time for menus and panels.
long FrameBudget(const BalanceOptions& o) {
  // With the defaults this is 5 * (240 + 200) s at 60 frames a second, about 132000 frames.
  // RunBalance gives the whole amount to each NextAttempt call.
  return long(std::ceil(o.maxAttempts * (o.maxPlaySeconds + 200) / o.dt));
}

void Note(LevelRow& row, const AttemptRecord& r, const BalanceOptions& o) {
  row.scene = r.scene;
  if (!r.kind.empty()) row.kind = r.kind;
  row.junk = r.junk;
  row.goal = r.goal;
  ++row.attempts;
  row.seconds += r.playSeconds;
  row.upgradeTaps += r.upgradesBought;
  row.permanentTaps += r.permanentBought;
  if (r.won) {
    // A win closes the row at once and clears the reason left by earlier losses.
    row.won = row.done = true;
    row.gasLeft = r.gasLeft;
    row.money = r.money;
    row.why.clear();
    return;
  }
  // A record that is not a win and has no kind is a refused level: trying again is pointless, so
  // the row closes with its attempt count put back to 0.
  if (r.kind.empty()) {
    row.done = true;
    row.attempts = 0;
    row.why = "refused: " + r.note;
    return;
  }
  row.money = r.money;
  row.bestPoints = std::max(row.bestPoints, r.points);
  // The count already includes this attempt, so the third loss reads "3 attempts lost". With 5
  // attempts allowed, the fifth loss closes the row below.
  row.why = fmt::format("{} attempts lost; best points {:g} of {:g}", row.attempts,
                        std::round(row.bestPoints), std::round(r.goal));
  if (row.attempts >= o.maxAttempts) row.done = true;
}

// Called once per level, when its row closes, so a row that is not won has its final reason in
// `why`.
std::string Progress(int level, const LevelRow& row) {
  std::string taps =
      row.upgradeTaps ? fmt::format(", {} upgrade buttons tapped", row.upgradeTaps) : "";
  if (row.won)
    return fmt::format("balance: level {} {} ({}): won on attempt {} after {:.1f} s of play{}",
                       level, row.scene, row.kind, row.attempts, row.seconds, taps);
  return fmt::format("balance: level {} {} ({}): NOT WON: {}", level, row.scene,
                     row.kind.empty() ? "?" : row.kind, row.why);
}

// Columns: the scene names as wide as the longest (16 at least), the rest fixed.
void PrintTable(const std::vector<LevelRow>& rows) {
  size_t wide = 16;
  for (const LevelRow& r : rows) wide = std::max(wide, r.scene.size());
  // `level` and `junk` are auto because the heading passes text and the rows pass numbers through
  // the same format. `wide` follows `scene` in the arguments because it fills the nested width.
  auto line = [&](auto level, const std::string& scene, const std::string& kind, auto junk,
                  const std::string& goal, const std::string& attempts, const std::string& bought,
                  const std::string& lasting, const std::string& seconds, const std::string& gas,
                  const std::string& money) {
    Print(fmt::format("{:>5}  {:<{}} {:<13} {:>5} {:>7} {:>8} {:>6} {:>7} {:>8} {:>8} {:>9}", level,
                      scene, wide, kind, junk, goal, attempts, bought, lasting, seconds, gas,
                      money));
  };
  // bought: in-level and permanent purchases over the level's attempts; lasting: the
  // permanent ones among them; money: after the level (a loss keeps what it earned)
  line("level", "scene", "kind", "junk", "goal", "attempts", "bought", "lasting", "seconds",
       "gas left", "money");
  for (size_t i = 0; i < rows.size(); ++i) {
    const LevelRow& r = rows[i];
    line(i, r.scene, r.kind.empty() ? "?" : r.kind, r.junk, fmt::format("{:g}", std::round(r.goal)),
         r.won ? std::to_string(r.attempts) : "failed", std::to_string(r.upgradeTaps),
         std::to_string(r.permanentTaps), fmt::format("{:.1f}", r.seconds),
         r.won ? fmt::format("{:.1f}", r.gasLeft) : "-", fmt::format("{:g}", std::round(r.money)));
  }
}

}  // namespace

int RunBalance(const BalanceOptions& options) {
  CampaignOptions campaign;
  campaign.assetsDir = options.assetsDir;
  campaign.storePath = ":memory:";
  campaign.seed = options.seed;
  campaign.dt = options.dt;
  campaign.bot.maxPlaySeconds = options.maxPlaySeconds;
  campaign.maxAttempts = options.maxAttempts;
  if (options.verbose) campaign.logSink = Print;
  AutoplayCampaign game(campaign);
  std::string error;
  // Must come before the build list is read below; a failure here is the one case that returns 2.
  if (!game.Start(0, error)) {
    fmt::print(stderr, "balance: {}\n", error);
    return 2;
  }
  int count = game.world().sceneCount();
  std::vector<LevelRow> rows(static_cast<size_t>(count));
  // Named up front from the build list, since Note sets the name only for levels that were played.
  for (int i = 0; i < count; ++i) rows[size_t(i)].scene = game.world().buildList()[size_t(i)].name;
  Print(fmt::format("balance: {} levels, up to {} attempts each, {:g} s of play per attempt", count,
                    options.maxAttempts, options.maxPlaySeconds));

  int finished = 0;
  while (finished < count) {
    // An empty result means the budget ran out with no attempt ended. Waiting longer would not be
    // bounded, so the run stops and the table is printed with what there is.
    std::optional<AttemptRecord> r = game.NextAttempt(FrameBudget(options));
    if (!r) {
      int level = game.world().activeSceneIndex();
      Print(fmt::format("balance: level {} ran out of time without ending an attempt; stopping",
                        level));
      break;
    }
    if (r->level < 0 || r->level >= count) continue;
    LevelRow& row = rows[size_t(r->level)];
    // Without this skip, a replay would add to a closed row and raise `finished` a second time,
    // ending the run before other levels were done.
    if (row.done) continue;  // the game's loop came round to a finished level again
    Note(row, *r, options);
    // Only attempts that leave the level open get this line; the closing one is covered by
    // Progress.
    if (!options.verbose && !row.done)
      Print(fmt::format("balance:   attempt {}: {}", row.attempts, DescribeAttempt(*r)));
    if (row.done) {
      Print(Progress(r->level, row));
      ++finished;
    }
  }
  Print("");
  PrintTable(rows);
  int failed = 0;
  // Refused levels and those left unplayed after an early stop count here too.
  for (const LevelRow& row : rows) failed += row.won ? 0 : 1;
  if (failed) Print(fmt::format("balance: {} of {} levels not won", failed, count));
  return failed ? 1 : 0;
}

}  // namespace mp::app
