// The bot's session (attempt records around one bot) and its input in input-script form.
#include <fmt/format.h>

#include "bot/Brain.h"

namespace mp::app {

// Events come out in a fixed order, stick, then keys, then clicks, all stamped with the same
// frame; an input that asks for nothing gives an empty list.
std::vector<InputEvent> ToInputEvents(const BotInput& input, int frame) {
  std::vector<InputEvent> events;
  auto add = [&](InputEvent::Kind kind) -> InputEvent& {
    InputEvent& e = events.emplace_back();
    e.kind = kind;
    e.frame = frame;
    return e;
  };
  // Brain::Stick fills the joystick only when the axes change, so no event means the stick stays
  // as it was, while letting go is an event with zero axes.
  if (input.joystick) add(InputEvent::Kind::Joystick).axes = *input.joystick;
  for (int key : input.keys) add(InputEvent::Kind::Key).code = key;
  for (const std::string& path : input.clicks) add(InputEvent::Kind::Click).text = path;
  return events;
}

// Reads the static manager, not `world`. The empty string means there is no manager, and
// AutoplayCampaign::NextAttempt leaves such a level at once instead of retrying it.
std::string LevelKind(const World& world) {
  (void)world;
  const scrGameManager* gm = scrGameManager::manager.get();
  if (!gm) return "";
  if (gm->isForkLift) return "forklift";
  if (gm->isWreckingBall) return "wrecking ball";
  return "crane";
}

// ------------------------------------------------------------------ session

void AutoplaySession::BeforeFrame(const World& world, InputPlayer& player, int frame) {
  BotInput input = bot_.Decide(world);
  // Decide has just set both the clicks and the activity, so the two belong together. This counts
  // taps asked for, not purchases the game accepted.
  if (current_ && !input.clicks.empty() && bot_.activity().starts_with("buy")) {
    current_->upgradesBought += int(input.clicks.size());
    if (bot_.activity() == "buy a permanent upgrade")
      current_->permanentBought += int(input.clicks.size());
  }
  for (InputEvent& e : ToInputEvents(input, frame)) player.Queue(std::move(e));
}

// An attempt ends when the manager's handle changes, so its record comes out on the first frame of
// the next one, and reloading the same level counts as a new attempt.
std::optional<AttemptRecord> AutoplaySession::AfterFrame(const World& world) {
  std::optional<AttemptRecord> done;
  const scrGameManager* gm = scrGameManager::manager.get();
  uint64_t key = gm ? gm->handle().Key() : 0;
  if (key != managerKey_ || !current_) {
    // A level seen for a frame or two only was a doorway to the stored level, not played.
    if (current_ && frames_ > 2 && !reported_) done = current_;
    // While set, this keeps a level already reported for lacking a manager from being returned
    // again when the next manager appears.
    reported_ = false;
    current_ = AttemptRecord{};
    current_->level = world.activeSceneIndex();
    current_->scene = world.activeSceneName();
    current_->kind = LevelKind(world);
    current_->junk = int(world.FindObjectsOfType<scrJunk>(true).size());
    managerKey_ = key;
    frames_ = 0;
  }
  ++frames_;
  Observe(world);
  // A level without a game manager (refused, or not a level) cannot be played: it ends now.
  if (!gm && frames_ == 5 && !reported_) {
    reported_ = true;
    const auto& lines = world.log.lines();
    std::string file = current_->scene + ".json";
    // The loader's last block of lines about the file: its first fault, then a summary.
    auto names = [&](const std::string& line) { return line.find(file) != std::string::npos; };
    auto last = std::find_if(lines.rbegin(), lines.rend(), names);
    // Walks back from the newest line naming the file to the oldest in that unbroken run: with
    // lines A, file 1, file 2, B it starts at file 2 and stops at file 1.
    auto first = last;
    while (first != lines.rend() && std::next(first) != lines.rend() && names(*std::next(first)))
      ++first;
    current_->note = first != lines.rend() ? *first : "the level has no scrGameManager";
    done = current_;
  }
  return done;
}

void AutoplaySession::Observe(const World& world) {
  const scrGameManager* gm = scrGameManager::manager.get();
  const scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (!gm) return;
  AttemptRecord& r = *current_;
  r.goal = gm->pointRequiredForLevel;
  r.points = gm->currentPoint;
  if (gm->isGameOver) {
    // Gas is frozen on the first frame the end is seen, and taken once more if the win shows up
    // only later; points and money go on updating.
    if (!r.ended) r.gasLeft = gm->currentGas;
    r.ended = true;
    if (gm->currentCondition == TriggerCondition::onWin && !r.won) {
      r.won = true;
      r.gasLeft = gm->currentGas;
    }
    r.money = gm->currentMoney;
    return;
  }
  r.gasLeft = gm->currentGas;
  r.money = gm->currentMoney;
  if (hud && hud->isPlayButtonPressed) r.playSeconds += world.time.deltaTime;
}

std::string DescribeAttempt(const AttemptRecord& r) {
  // A won record is also marked ended, so the win must be tested first.
  std::string how = r.won ? "won" : r.ended ? "lost" : "left unfinished";
  return fmt::format(
             "level {} {} ({}): {} after {:.1f} s of play, {:g}/{:g} points, gas {:.1f}, "
             "money {:g}",
             r.level, r.scene, r.kind.empty() ? "no game manager" : r.kind, how, r.playSeconds,
             std::round(r.points), std::round(r.goal), r.gasLeft, std::round(r.money)) +
         (r.upgradesBought ? fmt::format(", {} upgrade taps", r.upgradesBought) : "");
}

}  // namespace mp::app
