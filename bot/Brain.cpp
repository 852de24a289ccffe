// The bot's frame: who it is (attempt bookkeeping), and the menu / play / end dispatch.
#include "bot/Brain.h"

#include <algorithm>
#include <cmath>

namespace mp::app {

AutoplayBot::AutoplayBot(BotOptions options) : state_(std::make_unique<State>()) {
  state_->options = options;
}
AutoplayBot::~AutoplayBot() = default;
AutoplayBot::AutoplayBot(AutoplayBot&&) noexcept = default;
AutoplayBot& AutoplayBot::operator=(AutoplayBot&&) noexcept = default;

const std::string& AutoplayBot::activity() const {
  return state_->activity;
}

BotInput AutoplayBot::Decide(const World& world) {
  BotInput out;
  bot::Brain(world, *state_, out).Think();
  return out;
}

}  // namespace mp::app

namespace mp::app::bot {

void Brain::Think() {
  gm_ = scrGameManager::manager.get();
  hud_ = scrCanvasManager::manager.get();
  if (!gm_ || !hud_) {
    s_.activity = "wait";
    return;
  }
  uint64_t key = gm_->handle().Key();
  if (key != s_.managerKey) {
    s_.NewAttempt(now_);
    s_.managerKey = key;
    s_.stick = vec2(0);
    out_.joystick = vec2(0);
  }
  if (gm_->isGameOver) {
    Ended();
  } else if (!hud_->isPlayButtonPressed) {
    Menu();
  } else {
    Play();
  }
  // Last resort: a level that neither ends nor plays is restarted with the E key.
  double limit = s_.options.maxPlaySeconds + 120;
  if (now_ - s_.attemptStart > limit && now_ >= s_.nextTap) Key('e', "restart (stuck)");
}

// ------------------------------------------------------------------ the end of a level

void Brain::Ended() {
  Stick(0, 0);
  if (s_.overSince < 0) s_.overSince = now_;
  double over = now_ - s_.overSince;
  if (now_ < s_.nextTap) return;
  if (gm_->currentCondition == TriggerCondition::onWin) {
    s_.activity = "won";
    const Button* panel = hud_->winPanel.get();
    if (over > 0.5 && panel && panel->CanBeClicked()) return Tap(*panel, "tap to go on");
    if (over > 6) Key('e', "go on with E");
    return;
  }
  s_.activity = "lost";
  if (!Shown(hud_->tapToRetryLabel.get())) {
    if (over > 10) Key('e', "retry with E");
    return;
  }
  const GameObject* label = hud_->tapToRetryLabel.get();
  if (auto* b = label->GetComponent<Button>(); b && b->CanBeClicked()) return Tap(*b, "retry");
  const Button* any = nullptr;
  for (const Button* b : ButtonsFor(world_, "Restart")) {
    if (b == hud_->winPanel.get()) continue;
    if (Inside(b->gameObject(), hud_->gameOverPanel.get())) return Tap(*b, "retry");
    if (!any) any = b;
  }
  if (any) return Tap(*any, "retry");
  if (over > 10) Key('e', "retry with E");
}

// ------------------------------------------------------------------ play

// Nothing left within reach for this long: the attempt is given up (upgrades may help next).
constexpr double kIdleSeconds = 6;

void Brain::Play() {
  if (s_.playStart < 0) s_.playStart = now_;
  if (now_ - s_.playStart > s_.options.maxPlaySeconds) s_.givingUp = true;
  if (s_.idleSince >= 0 && now_ - s_.idleSince > kIdleSeconds) s_.givingUp = true;
  if (s_.givingUp) return GiveUp();
  bool idle = false;
  if (gm_->isForkLift)
    idle = Forklift();
  else if (gm_->isWreckingBall)
    idle = WreckingBall();
  else
    idle = Crane();
  if (!idle)
    s_.idleSince = -1;
  else if (s_.idleSince < 0)
    s_.idleSince = now_;
}

// Out of time: the give-up button if the interface has one, else work the machine until the
// gas runs out (a stick barely off centre burns gas without moving anything much).
void Brain::GiveUp() {
  s_.activity = "give up";
  auto lose = ButtonsFor(world_, "LoseButton");
  if (!lose.empty() && now_ >= s_.nextTap) {
    Stick(0, 0);
    return Tap(*lose.front(), "give up");
  }
  Stick(0.1f, 0);
}

}  // namespace mp::app::bot
