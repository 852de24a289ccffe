// The bot working the crane: choose a target, swing out, gather, swing home.
#include "bot/Brain.h"

#include <algorithm>
#include <cmath>

namespace mp::app::bot {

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

}  // namespace mp::app::bot
