// The autoplay bot: plays any crane, wrecking-ball or forklift level as a player would. It
// looks at the scene (transforms, the interface's visibility and labels, the components'
// public state) and answers with input only: stick axes, key presses and taps on interface
// objects, applied through the input-script path (InputPlayer). It never writes game state.
// AutoplaySession runs one bot on a world and records each attempt (one level load) as it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/InputScript.h"
#include "engine/core/World.h"

namespace mp {
class Engine;
}

namespace mp::app {

// Everything the bot does in one frame: the channels of an input script and nothing else.
struct BotInput {
  std::optional<vec2> joystick;     // new stick axes (horizontal, vertical in [-1, 1])
  std::vector<std::string> clicks;  // interface objects to tap, by path from their root
  std::vector<int> keys;            // key codes to press (Input.h)
};

// The same input as input-script events due at `frame`.
std::vector<InputEvent> ToInputEvents(const BotInput& input, int frame);

struct BotOptions {
  double maxPlaySeconds = 240;  // then the bot gives up the attempt through the interface
};

// Before play it buys the affordable permanent upgrades (in their panel), then taps the
// cheapest affordable in-level upgrade button until none is left, then play. The crane swings to
// the junk that gives the most points per second of swinging, lowers, lets the magnet gather until
// it is full or nothing more comes, and swings home, where the crane drops the load itself. The
// wrecking ball tilts up and down while the arm reaches to the nearest junk still standing.
// The forklift drives the pallet along its lane to the nearest junk, forks at its height,
// and to the "Drop" zone when full. It gives up through the interface's give-up button (else
// burns the gas) after maxPlaySeconds or 6 s with nothing in reach, taps retry after a loss
// and the win panel after a win; E restarts a level that neither plays nor ends.
class AutoplayBot {
 public:
  explicit AutoplayBot(BotOptions options = {});
  ~AutoplayBot();
  AutoplayBot(AutoplayBot&&) noexcept;
  AutoplayBot& operator=(AutoplayBot&&) noexcept;

  // Looks at the world and says what to press this frame. The world is only read.
  BotInput Decide(const World& world);

  // What the bot is doing, for log lines and tests ("play", "out", "gather", "deliver", ...).
  const std::string& activity() const;

  struct State;  // the bot's own memory (Autoplay.cpp)

 private:
  std::unique_ptr<State> state_;
};

// "crane", "wrecking ball" or "forklift", from the game manager's level flags; "" without one.
std::string LevelKind(const World& world);

// One attempt: a level from its load to the next level load.
struct AttemptRecord {
  int level = -1;           // build index
  std::string scene;        // scene name
  std::string kind;         // LevelKind
  int junk = 0;             // junk items in the level at its start
  float goal = 0;           // points needed to win
  bool won = false;         // the level ended won (a win after a loss counts)
  bool ended = false;       // won or lost; false when the level was left while still running
  double playSeconds = 0;   // game seconds from play to the end of the level
  float points = 0;         // points at the end
  float gasLeft = 0;        // gas at the end
  float money = 0;          // money just after the end
  int upgradesBought = 0;   // taps on affordable upgrade buttons before play
  int permanentBought = 0;  // of them, taps on permanent ones
  std::string note;         // why a level could not be played (its loader's message)
};

// Runs one bot on a world frame by frame and notes each attempt as the next level load ends
// it. Drive it from a FrameDriver as the headless run does: BeforeFrame(world, player, frame)
// and then player.BeginFrame(...) in the input step, AfterFrame(world) once the frame is done.
class AutoplaySession {
 public:
  explicit AutoplaySession(BotOptions options = {}) : bot_(options) {}

  // Queues the bot's input for this frame into `player`, which applies it as script events.
  void BeforeFrame(const World& world, InputPlayer& player, int frame);
  // Bookkeeping after the frame; returns the attempt that a level load ended in this frame.
  std::optional<AttemptRecord> AfterFrame(const World& world);
  // The attempt under way, if any (for a final report when a run stops).
  const std::optional<AttemptRecord>& current() const { return current_; }
  const AutoplayBot& bot() const { return bot_; }

 private:
  void Observe(const World& world);

  AutoplayBot bot_;
  std::optional<AttemptRecord> current_;
  uint64_t managerKey_ = 0;  // the handle of the game manager the attempt belongs to
  int frames_ = 0;           // frames seen of the attempt
  bool reported_ = false;    // the attempt was returned already (a level without a manager)
};

// "level 3 yard3 (crane): won after 41.2 s of play, 180/190 points, gas 2.3, money 120"
std::string DescribeAttempt(const AttemptRecord& record);

struct CampaignOptions {
  std::string assetsDir;               // empty: DefaultAssetsDir()
  std::string storePath = ":memory:";  // the settings store; ":memory:" starts empty
  uint32_t seed = 12345;
  double dt = 1.0 / 60.0;  // seconds per frame
  BotOptions bot;
  int maxAttempts = 5;  // attempts at one level before the campaign leaves it
  // Receives every engine log line; none by default. The world keeps the last few.
  std::function<void(const std::string&)> logSink;
};

// The bot playing level after level in one engine, without a window, in the game's own
// order (a win goes on, a loss retries), except that a level lost `maxAttempts` times in a
// row, or refused, is left for the next one in build order. Owns its Engine. The host of
// `magpile balance` and `magpile soak`.
class AutoplayCampaign {
 public:
  explicit AutoplayCampaign(CampaignOptions options);
  ~AutoplayCampaign();

  // Reads the build list and loads `level`; false with `error` set when either is refused.
  bool Start(int level, std::string& error);
  // Plays until the next attempt ends and returns it; nothing when `maxFrames` pass first.
  std::optional<AttemptRecord> NextAttempt(long maxFrames);

  World& world();
  int lossesInARow() const { return losses_; }
  long frames() const { return frame_; }

 private:
  void LeaveLevel(int level);

  CampaignOptions options_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<InputPlayer> player_;
  std::unique_ptr<AutoplaySession> session_;
  long frame_ = 0;
  int losses_ = 0;
  int lossLevel_ = -1;
};

// Resident memory of this process in bytes, from /proc/self/statm; 0 when unreadable.
size_t ResidentBytes();

}  // namespace mp::app
