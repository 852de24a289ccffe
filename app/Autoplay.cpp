#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <unistd.h>

#include <fmt/format.h>

#include "app/HeadlessRun.h"
#include "engine/Engine.h"
#include "engine/FrameDriver.h"
#include "engine/data/data.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiCall.h"
#include "game/junk/scrJunk.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/ui/scrUpgradeButton.h"
#include "game/flow/scrGameManager.h"
#include "game/forklift/scrForklift.h"
#include "game/ui/scrCanvasManager.h"

namespace mp::app {

namespace {

// ------------------------------------------------------------------ reading the scene

float YawOf(vec3 d) {
  return glm::degrees(std::atan2(d.x, d.z));
}

float Wrap180(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}

float Flat(vec3 a, vec3 b) {
  return glm::length(vec2(a.x - b.x, a.z - b.z));
}

bool Shown(const GameObject* o) {
  return o && !o->isDestroyed() && o->activeInHierarchy();
}

// A junk item still worth going for: in the scene, neither taken, pulled, knocked nor shredded.
bool IsFree(const scrJunk& j) {
  if (j.isDestroyed() || !Shown(&j.gameObject())) return false;
  if (j.isHold() || j.isMagnetOn || j.IsKnocked()) return false;
  vec3 s = j.transform().lossyScale();
  return std::min({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}) > 0.05f;
}

std::vector<const scrJunk*> FreeJunk(const World& world) {
  std::vector<const scrJunk*> out;
  for (const scrJunk* j : world.FindObjectsOfType<scrJunk>())
    if (IsFree(*j)) out.push_back(j);
  return out;
}

// How far from its centre the magnet's trigger volume reaches, in metres.
float TriggerReach(const GameObject& magnet) {
  vec3 s = glm::abs(magnet.transform().lossyScale());
  float scale = std::max({s.x, s.y, s.z});
  float reach = 0;
  for (const auto& c : magnet.components()) {
    const auto* col = dynamic_cast<const Collider*>(c.get());
    if (!col || !col->isTrigger || col->isDestroyed()) continue;
    ColliderGeometry g = col->geometry();
    float r = g.kind == ColliderGeometry::Kind::Box
                  ? 0.5f * std::max({g.size.x, g.size.y, g.size.z})
                  : g.radius;
    reach = std::max(reach, r * scale);
  }
  return reach > 0 ? reach : 2.0f;
}

// How far to the side of the magnet the trigger volume reaches at the height of `item`, with
// the magnet no higher above it than `most` (the boom comes down until its probe finds
// something about 2.4 m below the magnet).
float FlatReach(float reach, vec3 magnet, vec3 item, float most = 1e9f) {
  float dy = std::min(std::fabs(magnet.y - item.y), most);
  return std::sqrt(std::max(0.0f, reach * reach - dy * dy)) + 0.3f;
}

// The clickable buttons that run `operation`, in hierarchy order.
std::vector<const Button*> ButtonsFor(const World& world, std::string_view operation) {
  std::vector<const Button*> out;
  for (const Button* b : world.FindObjectsOfType<Button>()) {
    if (!b->CanBeClicked()) continue;
    for (const UiCall& call : b->onClick)
      if (call.operation == operation) {
        out.push_back(b);
        break;
      }
  }
  return out;
}

std::string PathOf(const Component& c) {
  return ObjectPath(c.gameObject());
}

bool Inside(const GameObject& o, const GameObject* ancestor) {
  return ancestor && o.transform().IsChildOf(ancestor->transform());
}

// The upgrade an upgrade button buys: from an scrUpgradeButton on the button's object or on
// the object its handler targets.
const soUpgrade* UpgradeOf(const Button& b) {
  if (auto* u = b.gameObject().GetComponent<scrUpgradeButton>(); u && u->upgrade)
    return u->upgrade.get();
  for (const UiCall& call : b.onClick) {
    Object* target = call.target.get();
    const GameObject* o = dynamic_cast<const GameObject*>(target);
    if (auto* c = dynamic_cast<const Component*>(target)) o = &c->gameObject();
    if (!o) continue;
    if (auto* u = o->GetComponent<scrUpgradeButton>(); u && u->upgrade) return u->upgrade.get();
  }
  return nullptr;
}

// Sold out, as the shop shows it: the button's price label reads "MAX".
bool SoldOut(const scrCanvasManager& hud, const soUpgrade& upgrade) {
  for (const auto* list : {&hud.upgradeList, &hud.permaUpgradeList})
    for (const UpgradeStruct& entry : *list)
      if (entry.upgrade.get() == &upgrade && entry.costDisplayer)
        return entry.costDisplayer->text == "MAX";
  return upgrade.currentLevel >= upgrade.maxLevel;
}

bool Affordable(const scrGameManager& gm, const scrCanvasManager& hud, const soUpgrade& u) {
  return !SoldOut(hud, u) && u.GetCost() <= gm.currentMoney;
}

// ------------------------------------------------------------------ the crane's plan

enum class CranePhase { Choose, Out, Gather, Home, Settle };

const char* PhaseName(CranePhase p) {
  switch (p) {
    case CranePhase::Choose:
      return "choose";
    case CranePhase::Out:
      return "out";
    case CranePhase::Gather:
      return "gather";
    case CranePhase::Home:
      return "home";
    case CranePhase::Settle:
      return "settle";
  }
  return "";
}

struct CraneMemory {
  CranePhase phase = CranePhase::Choose;
  Ref<const scrJunk> target;
  double phaseStart = 0;
  float lastMainRot = 0, lastSubRot = 0;
  int swingStill = 0;  // frames the swing was asked for and did not move
  int tiltStill = 0;   // frames lowering was asked for and did not move
  bool lowered = false;
  bool missCounted = false;        // this gather already counted its target missed
  double raiseUntil = 0;           // raise the boom until then to get free
  std::map<uint64_t, int> misses;  // junk handle -> gathers that caught nothing
};

struct ForkMemory {
  Ref<const scrJunk> target;
  double nearSince = -1;
  float lastX = 0;
  int still = 0;
  std::map<uint64_t, int> misses;
  bool delivering = false;
};

struct BallMemory {
  float direction = -1;  // the tilt the stick asks for: -1 lowers, +1 raises
  float lastSubRot = 0;
  int still = 0;
};

}  // namespace

// ------------------------------------------------------------------ the bot's state

struct AutoplayBot::State {
  BotOptions options;
  std::string activity = "wait";
  uint64_t managerKey = 0;
  double attemptStart = 0;  // game time the level was loaded
  double menuSince = -1;    // game time the menu was first seen ready
  double nextTap = 0;       // no tap before this game time
  double overSince = -1;    // game time the level was seen ended
  double playStart = -1;    // game time play began
  int purchases = 0;
  bool permaTried = false;
  vec2 stick{0};          // the axes the bot last set
  double idleSince = -1;  // game time since the machine has found nothing it can reach
  bool givingUp = false;
  CraneMemory crane;
  ForkMemory fork;
  BallMemory ball;

  void NewAttempt(double now) {
    BotOptions keep = options;
    *this = State{};
    options = keep;
    attemptStart = now;
  }
};

AutoplayBot::AutoplayBot(BotOptions options) : state_(std::make_unique<State>()) {
  state_->options = options;
}
AutoplayBot::~AutoplayBot() = default;
AutoplayBot::AutoplayBot(AutoplayBot&&) noexcept = default;
AutoplayBot& AutoplayBot::operator=(AutoplayBot&&) noexcept = default;

const std::string& AutoplayBot::activity() const {
  return state_->activity;
}

namespace {

// One frame's thinking. Reads the world; writes only the bot's own memory and `out`.
class Brain {
 public:
  Brain(const World& world, AutoplayBot::State& s, BotInput& out)
      : world_(world), s_(s), out_(out), now_(world.time.time) {}

  void Think();

 private:
  void Tap(const Component& c, const char* why) {
    out_.clicks.push_back(PathOf(c));
    s_.activity = why;
    s_.nextTap = now_ + 0.25;
  }
  void Stick(float h, float v) {
    vec2 axes(std::clamp(h, -1.0f, 1.0f), std::clamp(v, -1.0f, 1.0f));
    if (axes != s_.stick) out_.joystick = axes;
    s_.stick = axes;
  }
  void Key(int code, const char* why) {
    out_.keys.push_back(code);
    s_.activity = why;
    s_.nextTap = now_ + 1.0;
  }

  void Menu();
  bool Shop();
  void Ended();
  void Play();
  void GiveUp();
  bool Crane();  // true when there is nothing it can reach
  bool CraneChoose(const scrMagnetController& c, const scrMagnet& m);
  void CraneOut(const scrMagnetController& c, const scrMagnet& m);
  void CraneGather(const scrMagnet& m);
  void CraneHome(const scrMagnetController& c);
  bool WreckingBall();  // true when nothing is left standing
  bool Forklift();      // true when there is nothing it can take
  void Enter(CranePhase p) {
    s_.crane.phase = p;
    s_.crane.phaseStart = now_;
    s_.crane.swingStill = s_.crane.tiltStill = 0;
    s_.crane.lowered = false;
    s_.crane.missCounted = false;
  }
  float SwingSign(const scrMagnetController& c) const;
  float DesiredMainRot(const scrMagnetController& c, vec3 magnet, vec3 target) const;

  const World& world_;
  AutoplayBot::State& s_;
  BotInput& out_;
  double now_;
  const scrGameManager* gm_ = nullptr;
  const scrCanvasManager* hud_ = nullptr;
};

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

// ------------------------------------------------------------------ menu and shop

void Brain::Menu() {
  Stick(0, 0);
  const GameObject* loading = hud_->LoadingPanel();
  bool menuUp = Shown(hud_->OutGameUI.get()) || Shown(hud_->permaUpgradeUI.get());
  if (Shown(loading) || !menuUp) {
    s_.activity = "wait for the menu";
    s_.menuSince = -1;
    return;
  }
  if (s_.menuSince < 0) s_.menuSince = now_;
  if (now_ - s_.menuSince < 0.3 || now_ < s_.nextTap || gm_->isUpgradeButtonBusy) return;
  if (Shop()) return;
  auto play = ButtonsFor(world_, "PlayButton");
  if (!play.empty()) {
    Tap(*play.front(), "play");
    s_.nextTap = now_ + 1.0;
    s_.playStart = now_;
  } else {
    s_.activity = "wait for the play button";
  }
}

// One purchase step at a time; true while shopping goes on. Permanent upgrades come first
// (they last the whole campaign), then the cheapest in-level one, as long as money lasts.
bool Brain::Shop() {
  if (s_.purchases >= 60) return false;
  bool permaOpen = Shown(hud_->permaUpgradeUI.get());
  auto toggle = ButtonsFor(world_, "PermaUpgradePanelToggle");
  if (!permaOpen && !s_.permaTried && !toggle.empty()) {
    for (const UpgradeStruct& entry : hud_->permaUpgradeList) {
      if (entry.upgrade && Affordable(*gm_, *hud_, *entry.upgrade)) {
        s_.permaTried = true;
        Tap(*toggle.front(), "open the permanent upgrades");
        return true;
      }
    }
  }
  const char* op = permaOpen ? "GetPermaUpgradeFromButton" : "GetUpgradeFromButton";
  const Button* best = nullptr;
  float bestCost = 0;
  for (const Button* b : ButtonsFor(world_, op)) {
    const soUpgrade* u = UpgradeOf(*b);
    if (!u || !Affordable(*gm_, *hud_, *u)) continue;
    if (!best || u->GetCost() < bestCost) {
      best = b;
      bestCost = u->GetCost();
    }
  }
  if (best) {
    ++s_.purchases;
    Tap(*best, permaOpen ? "buy a permanent upgrade" : "buy an upgrade");
    return true;
  }
  if (permaOpen) {
    if (!toggle.empty()) Tap(*toggle.front(), "close the permanent upgrades");
    return !toggle.empty();
  }
  return false;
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

// ------------------------------------------------------------------ crane

// The sign that turns a change of the crane's swing angle into a change of the magnet's
// bearing around the crane: +1 unless the crane stands upside down.
float Brain::SwingSign(const scrMagnetController& c) const {
  const Transform* parent = c.mainTransform ? c.mainTransform->parent() : nullptr;
  return parent && parent->up().y < 0 ? -1.0f : 1.0f;
}

// The swing angle that puts the magnet on the target's bearing, within the swing range.
float Brain::DesiredMainRot(const scrMagnetController& c, vec3 magnet, vec3 target) const {
  vec3 pivot = c.mainTransform->position();
  float delta = Wrap180(YawOf(target - pivot) - YawOf(magnet - pivot));
  float lo = std::min(c.mainTransformLimits.x, c.mainTransformLimits.y);
  float hi = std::max(c.mainTransformLimits.x, c.mainTransformLimits.y);
  // The swing range may span more than half a turn: the short way round may leave it while
  // the long way stays inside. Of the three ways, the one that needs the least clamping.
  float best = 0, bestClamp = 0;
  for (float turn : {delta, delta - 360.0f, delta + 360.0f}) {
    float want = c.mainRot() + SwingSign(c) * turn;
    float clamp = std::fabs(want - std::clamp(want, lo, hi));
    if (turn == delta || clamp < bestClamp - 1e-3f) best = want, bestClamp = clamp;
  }
  return std::clamp(best, lo, hi);
}

bool Brain::Crane() {
  const scrMagnetController* c = gm_->magnetController.get();
  const scrMagnet* m = gm_->magnet.get();
  if (!c || !m || !c->mainTransform || !c->joystick) {
    s_.activity = "no crane";
    Stick(0, 0);
    return true;
  }
  CraneMemory& k = s_.crane;
  bool idle = false;
  switch (k.phase) {
    case CranePhase::Choose:
      idle = CraneChoose(*c, *m);
      break;
    case CranePhase::Out:
      CraneOut(*c, *m);
      break;
    case CranePhase::Gather:
      CraneGather(*m);
      break;
    case CranePhase::Home:
      CraneHome(*c);
      break;
    case CranePhase::Settle:
      Stick(0, 0);
      if (now_ - k.phaseStart > 0.1) Enter(CranePhase::Choose);
      break;
  }
  s_.activity = PhaseName(k.phase);
  k.lastMainRot = c->mainRot();
  k.lastSubRot = c->subRot();
  return idle;
}

// Picks the junk that gives the most points per second of swinging, counting what lies
// around it within the magnet's reach and weight limit. With a load and nothing near, home.
bool Brain::CraneChoose(const scrMagnetController& c, const scrMagnet& m) {
  CraneMemory& k = s_.crane;
  Stick(0, 0);
  auto free = FreeJunk(world_);
  vec3 magnet = m.transform().position();
  vec3 pivot = c.mainTransform->position();
  float reach = TriggerReach(m.gameObject());
  float room = std::max(0.0f, m.itemWeightLimit - m.currentItemWeight);
  float extension = scrMagnetController::kExtensionTravel *
                    (std::max(0.0f, c.armExtensionLimit - c.armExtentRatio()) +
                     std::max(0.0f, c.handExtensionLimit - c.handExtentRatio()));
  float speed = std::max(1.0f, c.mainTransformSpeed);
  float home = c.mainTransformLimits.y;
  bool loaded = !m.junks.empty();

  auto pick = [&](bool skipMissed) -> const scrJunk* {
    const scrJunk* best = nullptr;
    float bestScore = 0;
    for (const scrJunk* t : free) {
      if (t->myWeight > room) continue;
      auto miss = k.misses.find(t->handle().Key());
      if (skipMissed && miss != k.misses.end() && miss->second >= 2) continue;
      float want = DesiredMainRot(c, magnet, t->transform().position());
      float turn = SwingSign(c) * (want - c.mainRot());
      // Where the magnet would stand, turned about the crane to that swing angle.
      vec3 offset = magnet - pivot;
      float a = glm::radians(turn);
      vec3 turned(offset.x * std::cos(a) + offset.z * std::sin(a), offset.y,
                  -offset.x * std::sin(a) + offset.z * std::cos(a));
      float gap = Flat(pivot + turned, t->transform().position());
      bool farEnd = std::fabs(want - c.mainTransformLimits.x) < 0.5f;
      float side = FlatReach(reach, magnet, t->transform().position(), 2.4f);
      if (gap > side + (farEnd ? extension : 0.0f)) continue;
      float value = 0, weight = 0;
      for (const scrJunk* o : free)
        if (Flat(o->transform().position(), t->transform().position()) <= reach &&
            weight + o->myWeight <= room) {
          value += std::max(0.0f, o->myPoint);
          weight += o->myWeight;
        }
      float seconds = std::fabs(want - c.mainRot()) / (1.3f * speed) +
                      std::fabs(home - want) / (2.0f * speed) + 1.0f;
      if (loaded && std::fabs(want - c.mainRot()) > 20) continue;  // near ones only
      float score = (value + 0.01f) / seconds;
      if (!best || score > bestScore) {
        best = t;
        bestScore = score;
      }
    }
    return best;
  };
  const scrJunk* target = pick(true);
  if (!target && !loaded && !k.misses.empty()) {
    k.misses.clear();
    target = pick(true);
  }
  if (target) {
    k.target = target;
    Enter(CranePhase::Out);
    return false;
  }
  if (loaded || c.mainRot() < home) {
    Enter(CranePhase::Home);
    return false;
  }
  return true;
}

// Swings to the target's bearing while lowering the boom, reaches out at the far end when
// the target lies beyond the magnet, and gathers once there (or once the crane is stopped).
void Brain::CraneOut(const scrMagnetController& c, const scrMagnet& m) {
  CraneMemory& k = s_.crane;
  const scrJunk* t = k.target.get();
  if (!t || !IsFree(*t)) {
    if (!m.junks.empty()) return Enter(CranePhase::Gather);
    return Enter(CranePhase::Choose);
  }
  vec3 magnet = m.transform().position();
  vec3 target = t->transform().position();
  vec3 pivot = c.mainTransform->position();
  float reach = TriggerReach(m.gameObject());
  float want = DesiredMainRot(c, magnet, target);
  float error = want - c.mainRot();
  constexpr float kTolerance = 1.5f;

  float h = 0;
  if (error < -kTolerance) h = 1;  // out lowers the swing angle
  if (error > kTolerance) h = -1;
  bool aligned = h == 0;
  // At the far end the stick reaches the arm and hand out or pulls them in.
  bool farEnd = c.horRotRatio() >= 0.999f;
  float radial = Flat(target, pivot) - Flat(magnet, pivot);
  bool canExtend = c.armExtentRatio() < c.armExtensionLimit - 0.001f ||
                   c.handExtentRatio() < c.handExtensionLimit - 0.001f;
  bool extended = c.armExtentRatio() > 0 || c.handExtentRatio() > 0;
  if (aligned && farEnd && radial > 0.5f * reach && canExtend) h = 1;
  if (aligned && farEnd && radial < -0.5f * reach && extended) h = -1;

  bool swung = std::fabs(c.mainRot() - k.lastMainRot) > 1e-4f;
  k.swingStill = (s_.stick.x != 0 && !swung && !farEnd) ? k.swingStill + 1 : 0;
  if (k.swingStill > 8) aligned = true, h = 0;  // a probe holds the crane here: work here

  bool tilted = std::fabs(c.subRot() - k.lastSubRot) > 1e-4f;
  k.tiltStill = (s_.stick.y < 0 && !tilted) ? k.tiltStill + 1 : 0;
  if (k.tiltStill > 3 || c.subRot() >= c.subTransformLimits.y - 0.01f) k.lowered = true;
  float v = k.lowered ? 0.0f : -1.0f;
  if (now_ < k.raiseUntil) v = 1;

  // On the target's bearing but out of reach, with no reach left to give: try another.
  if (aligned && h == 0 && k.lowered &&
      Flat(magnet, target) > FlatReach(reach, magnet, target) + 0.5f && !(farEnd && canExtend)) {
    ++k.misses[t->handle().Key()];
    return Enter(m.junks.empty() ? CranePhase::Choose : CranePhase::Gather);
  }
  if (h == 0 && (k.lowered || !m.junks.empty())) return Enter(CranePhase::Gather);
  if (now_ - k.phaseStart > 12) return Enter(CranePhase::Gather);
  Stick(h, v);
}

// Stick centred (no gas): the magnet pulls what it admitted. Home when full or when nothing
// more comes; a gather that admits nothing marks the target as missed.
void Brain::CraneGather(const scrMagnet& m) {
  CraneMemory& k = s_.crane;
  Stick(0, 0);
  double t = now_ - k.phaseStart;
  int pending = 0, held = 0;
  for (const Ref<scrJunk>& j : m.junks) {
    if (!j) continue;
    (j->isHold() ? held : pending) += 1;
  }
  bool full = m.currentItemWeight >= m.itemWeightLimit - 1;
  if (full && (pending == 0 || t > 1.0)) return Enter(CranePhase::Home);
  // The target neither came nor went: count it missed, so the next choice is another one.
  const scrJunk* target = k.target.get();
  bool came = !target || !IsFree(*target) ||
              std::any_of(m.junks.begin(), m.junks.end(),
                          [&](const Ref<scrJunk>& j) { return j.get() == target; });
  if (!came && pending == 0 && t > 0.7 && !k.missCounted) {
    ++k.misses[k.target.handle().Key()];
    k.missCounted = true;
  }
  if (pending == 0 && held == 0 && t > 0.7) return Enter(CranePhase::Choose);
  if (pending == 0 && held > 0 && t > 0.3) {
    Enter(CranePhase::Choose);  // more near? CraneChoose goes home otherwise
    return;
  }
  if (t > 3) Enter(CranePhase::Home);
}

// Swings home (the arm and hand come in first); the crane drops the load by itself once it
// rests at home with the stick centred.
void Brain::CraneHome(const scrMagnetController& c) {
  CraneMemory& k = s_.crane;
  float home = c.mainTransformLimits.y;
  bool extended = c.armExtentRatio() > 0 || c.handExtentRatio() > 0;
  // Home is the end of the swing range exactly: the crane drops nothing a hair short of it.
  if (c.mainRot() >= home && !extended) {
    Stick(0, 0);
    return Enter(CranePhase::Settle);
  }
  bool moved = std::fabs(c.mainRot() - k.lastMainRot) > 1e-4f || extended;
  k.swingStill = (s_.stick.x < 0 && !moved) ? k.swingStill + 1 : 0;
  if (k.swingStill > 8) k.raiseUntil = now_ + 0.5;  // held back: lift the boom free
  Stick(-1, now_ < k.raiseUntil ? 1.0f : 0.0f);
}

// ------------------------------------------------------------------ wrecking ball

// Tilts the boom from one end of its range to the other so the ball swings down through the
// junk, while the stick's other axis runs the arm out or in to the nearest junk still
// standing (the crane itself does not turn in these levels: the stick only reaches).
bool Brain::WreckingBall() {
  const scrMagnetController* c = gm_->magnetController.get();
  const scrMagnet* ball = gm_->magnet.get();
  if (!c || !c->joystick || !ball || !c->mainTransform) {
    s_.activity = "no crane";
    Stick(0, 0);
    return true;
  }
  BallMemory& b = s_.ball;
  bool moved = std::fabs(c->subRot() - b.lastSubRot) > 1e-4f;
  b.still = moved ? 0 : b.still + 1;
  bool atLow = c->subRot() >= c->subTransformLimits.y - 0.01f;
  bool atHigh = c->subRot() <= c->subTransformLimits.x + 0.01f;
  if ((b.direction < 0 && atLow) || (b.direction > 0 && atHigh) || b.still > 10) {
    b.direction = -b.direction;
    b.still = 0;
  }
  b.lastSubRot = c->subRot();

  vec3 pivot = c->mainTransform->position();
  float at = Flat(ball->transform().position(), pivot);
  const scrJunk* nearest = nullptr;
  float best = 0;
  for (const scrJunk* j : FreeJunk(world_)) {
    float r = Flat(j->transform().position(), pivot);
    if (!nearest || r < best) nearest = j, best = r;
  }
  if (!nearest) {
    s_.activity = "nothing standing";
    Stick(0, 0);
    return true;
  }
  // Out to the junk (the swing first goes to its far end, then the arm slides), or back in.
  float h = best > at + 1.0f ? 1.0f : best < at - 1.0f ? -1.0f : 0.0f;
  s_.activity = b.direction < 0 ? "swing down" : "swing up";
  Stick(h, b.direction);
  return false;
}

// ------------------------------------------------------------------ forklift

// Drives the pallet to the nearest free junk in its lane with the forks at its height, and to
// the "Drop" zone once the pallet is full or nothing is left to take.
bool Brain::Forklift() {
  const scrForklift* f = world_.FindObjectOfType<scrForklift>();
  const scrForkLiftPalet* palet = f ? f->palet() : nullptr;
  if (!f || !palet) {
    s_.activity = "no forklift";
    Stick(0, 0);
    return true;
  }
  ForkMemory& k = s_.fork;
  vec3 pallet = palet->transform().position();
  vec3 body = f->transform().position();
  int load = int(f->carried().size());
  int most = std::min(f->junkLimit, int(std::ceil(f->capacity() - 1e-4f)));

  auto free = FreeJunk(world_);
  const scrJunk* target = nullptr;
  float best = 0;
  for (const scrJunk* j : free) {
    vec3 p = j->transform().position();
    auto miss = k.misses.find(j->handle().Key());
    if (miss != k.misses.end() && miss->second >= 2) continue;
    if (std::fabs(p.z - pallet.z) > 2.5f) continue;  // not in the pallet's lane
    float d = std::fabs(p.x - pallet.x);
    if (!target || d < best) target = j, best = d;
  }
  if (!target && load == 0 && !k.misses.empty()) k.misses.clear();
  k.delivering = load > 0 && (load >= most || !target);

  float moved = std::fabs(body.x - k.lastX);
  k.lastX = body.x;
  k.still = (s_.stick.x != 0 && moved < 1e-4f) ? k.still + 1 : 0;

  if (k.delivering) {
    const GameObject* zone = nullptr;
    for (const GameObject* o : world_.FindAllWithTag("Drop"))
      if (Shown(o) && (!zone || std::fabs(o->transform().position().x - body.x) <
                                    std::fabs(zone->transform().position().x - body.x)))
        zone = o;
    if (!zone) {
      s_.activity = "no drop zone";
      Stick(0, 0);
      return true;
    }
    float dx = zone->transform().position().x - body.x;
    s_.activity = "deliver";
    // Inside the zone already with a load: back out a little and come in again.
    float h =
        std::fabs(dx) < 0.2f || k.still > 20 ? -std::copysign(1.0f, dx) : std::copysign(1.0f, dx);
    Stick(h, 0);
    return false;
  }
  if (!target) {
    s_.activity = "nothing to take";
    Stick(0, 0);
    return true;
  }
  if (k.target != target) {
    k.target = target;
    k.nearSince = -1;
  }
  vec3 p = target->transform().position();
  float dx = p.x - pallet.x;
  float dy = p.y - pallet.y;
  float v = dy > 0.3f ? 1.0f : dy < -0.3f ? -1.0f : 0.0f;
  float h = std::fabs(dx) < 0.1f ? 0.0f : std::copysign(std::fabs(dx) < 0.6f ? 0.5f : 1.0f, dx);
  if (std::fabs(dx) < 0.6f) {
    if (k.nearSince < 0) k.nearSince = now_;
    if (now_ - k.nearSince > 1.5) {
      ++k.misses[target->handle().Key()];
      k.nearSince = -1;
    }
  }
  if (k.still > 20) {
    ++k.misses[target->handle().Key()];
    k.still = 0;
  }
  s_.activity = "collect";
  Stick(h, v);
  return false;
}

}  // namespace

BotInput AutoplayBot::Decide(const World& world) {
  BotInput out;
  Brain(world, *state_, out).Think();
  return out;
}

std::vector<InputEvent> ToInputEvents(const BotInput& input, int frame) {
  std::vector<InputEvent> events;
  auto add = [&](InputEvent::Kind kind) -> InputEvent& {
    InputEvent& e = events.emplace_back();
    e.kind = kind;
    e.frame = frame;
    return e;
  };
  if (input.joystick) add(InputEvent::Kind::Joystick).axes = *input.joystick;
  for (int key : input.keys) add(InputEvent::Kind::Key).code = key;
  for (const std::string& path : input.clicks) add(InputEvent::Kind::Click).text = path;
  return events;
}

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
  if (current_ && !input.clicks.empty() && bot_.activity().starts_with("buy")) {
    current_->upgradesBought += int(input.clicks.size());
    if (bot_.activity() == "buy a permanent upgrade")
      current_->permanentBought += int(input.clicks.size());
  }
  for (InputEvent& e : ToInputEvents(input, frame)) player.Queue(std::move(e));
}

std::optional<AttemptRecord> AutoplaySession::AfterFrame(const World& world) {
  std::optional<AttemptRecord> done;
  const scrGameManager* gm = scrGameManager::manager.get();
  uint64_t key = gm ? gm->handle().Key() : 0;
  if (key != managerKey_ || !current_) {
    // A level seen for a frame or two only was a doorway to the stored level, not played.
    if (current_ && frames_ > 2 && !reported_) done = current_;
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
  std::string how = r.won ? "won" : r.ended ? "lost" : "left unfinished";
  return fmt::format(
             "level {} {} ({}): {} after {:.1f} s of play, {:g}/{:g} points, gas {:.1f}, "
             "money {:g}",
             r.level, r.scene, r.kind.empty() ? "no game manager" : r.kind, how, r.playSeconds,
             std::round(r.points), std::round(r.goal), r.gasLeft, std::round(r.money)) +
         (r.upgradesBought ? fmt::format(", {} upgrade taps", r.upgradesBought) : "");
}

}  // namespace mp::app

// ------------------------------------------------------------------ campaign

namespace mp::app {

AutoplayCampaign::AutoplayCampaign(CampaignOptions options) : options_(std::move(options)) {}

AutoplayCampaign::~AutoplayCampaign() {
  if (engine_) engine_->world().Quit();
}

World& AutoplayCampaign::world() {
  return engine_->world();
}

bool AutoplayCampaign::Start(int level, std::string& error) {
  std::string assets = options_.assetsDir.empty() ? DefaultAssetsDir() : options_.assetsDir;
  // A fresh process's game: no level started yet, no HUD.
  scrGameManager::ResetStaticState();
  scrCanvasManager::manager = nullptr;
  engine_ = std::make_unique<Engine>(EngineOptions{assets, options_.storePath, options_.seed});
  World& w = engine_->world();
  w.log.keep = 200;
  w.log.sink = options_.logSink;
  player_ = std::make_unique<InputPlayer>(std::vector<InputEvent>{});
  session_ = std::make_unique<AutoplaySession>(options_.bot);
  Assets().SetRoot(assets);
  if (!InstallSceneBuilder(w)) {
    error = "the build list " + assets + "/build.json was refused";
    if (!w.log.lines().empty()) error += ": " + w.log.lines().back();
    return false;
  }
  if (level < 0 || level >= w.sceneCount()) {
    error = fmt::format("no level {}: the build lists {} scenes", level, w.sceneCount());
    return false;
  }
  if (!w.LoadSceneNow(level)) {
    error = fmt::format("level {} was refused", level);
    if (!w.log.lines().empty()) error += ": " + w.log.lines().back();
    // Go on anyway: the campaign reports the level and moves to the next one.
  }
  return true;
}

// The next level in build order after `level`; past the last one the game's own loop (from
// build index 3, or from the start of a shorter list).
void AutoplayCampaign::LeaveLevel(int level) {
  World& w = world();
  int next = level + 1;
  if (next >= w.sceneCount()) next = w.sceneCount() > 3 ? 3 : 0;
  w.LoadScene(next);
}

std::optional<AttemptRecord> AutoplayCampaign::NextAttempt(long maxFrames) {
  World& w = world();
  float dt = float(options_.dt);
  FrameSteps steps;
  steps.input = [&](int) {
    session_->BeforeFrame(w, *player_, int(frame_ % 1000000000));
    player_->BeginFrame(w, int(frame_ % 1000000000));
    return true;
  };
  FrameDriver driver(w, std::move(steps));
  for (long n = 0; n < maxFrames; ++n, ++frame_) {
    driver.Step(dt);
    std::optional<AttemptRecord> r = session_->AfterFrame(w);
    if (!r) continue;
    if (r->won) {
      losses_ = 0;
      lossLevel_ = -1;
    } else {
      losses_ = r->level == lossLevel_ ? losses_ + 1 : 1;
      lossLevel_ = r->level;
      if (r->kind.empty() || losses_ >= options_.maxAttempts) {
        LeaveLevel(r->level);
        losses_ = 0;
        lossLevel_ = -1;
      }
    }
    ++frame_;
    return r;
  }
  return std::nullopt;
}

size_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  int got = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  if (got != 2) return 0;
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

}  // namespace mp::app
