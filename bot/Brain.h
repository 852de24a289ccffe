// The bot's inside, shared by its files (one per machine, the shop, the session): the
// scene-reading helpers, each machine's memory, the bot's state and the Brain that thinks one
// frame. Nothing here is used outside bot/.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bot/Autoplay.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiCall.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/flow/scrGameManager.h"
#include "game/forklift/scrForklift.h"
#include "game/junk/scrJunk.h"
#include "game/ui/scrCanvasManager.h"
#include "game/ui/scrUpgradeButton.h"

namespace mp::app::bot {

// ------------------------------------------------------------------ reading the scene

// ------------------------------------------------------------------ reading the scene

float YawOf(vec3 d);
float Wrap180(float a);
float Flat(vec3 a, vec3 b);
bool Shown(const GameObject* o);
// A junk item still worth going for: in the scene, neither taken, pulled, knocked nor shredded.
bool IsFree(const scrJunk& j);
std::vector<const scrJunk*> FreeJunk(const World& world);
// How far from its centre the magnet's trigger volume reaches, in metres.
float TriggerReach(const GameObject& magnet);
// How far to the side of the magnet the trigger volume reaches at the height of `item`, with
// the magnet no higher above it than `most` (the boom comes down until its probe finds
// something about 2.4 m below the magnet).
float FlatReach(float reach, vec3 magnet, vec3 item, float most = 1e9f);
// The clickable buttons that run `operation`, in hierarchy order.
std::vector<const Button*> ButtonsFor(const World& world, std::string_view operation);
std::string PathOf(const Component& c);
bool Inside(const GameObject& o, const GameObject* ancestor);
// The upgrade an upgrade button buys: from an scrUpgradeButton on the button's object or on
// the object its handler targets.
const soUpgrade* UpgradeOf(const Button& b);
// Sold out, as the shop shows it: the button's price label reads "MAX".
bool SoldOut(const scrCanvasManager& hud, const soUpgrade& upgrade);
bool Affordable(const scrGameManager& gm, const scrCanvasManager& hud, const soUpgrade& u);

// ------------------------------------------------------------------ the crane's plan

enum class CranePhase { Choose, Out, Gather, Home, Settle };

inline const char* PhaseName(CranePhase p) {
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

}  // namespace mp::app::bot

namespace mp::app {

// The bot's own memory: what it has seen and asked for, per attempt.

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
  bot::CraneMemory crane;
  bot::ForkMemory fork;
  bot::BallMemory ball;

  void NewAttempt(double now) {
    BotOptions keep = options;
    *this = State{};
    options = keep;
    attemptStart = now;
  }
};

}  // namespace mp::app

namespace mp::app::bot {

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

}  // namespace mp::app::bot
