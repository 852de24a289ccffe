// The transform kinds of tween: moves, scale, rotations and shakes. They hold their
// transform by handle, read the start from it on the first update, and report false once
// it is gone so the manager drops the tween without callbacks.
#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/tween/TweenStorage.h"

namespace mp {

namespace {

vec3 Mix(vec3 a, vec3 b, float e) {
  return a * (1 - e) + b * e;
}  // exact at 0 and 1
float Mix(float a, float b, float e) {
  return a * (1 - e) + b * e;
}

quat Turn(quat from, quat to, float e) {
  if (e == 0.0f) return from;
  if (e == 1.0f) return to;
  return glm::slerp(from, to, e);  // takes the shorter way round
}

Transform* Resolve(Handle h) {
  return static_cast<Transform*>(Handles().Get(h));
}

}  // namespace

Tween TweenManager::Storage::MakeTransformTween(Kind kind, Transform& transform, float duration) {
  Tween t = Make(kind, duration, TweenTarget(transform));
  ColdOf(t.handle_.index).transform = transform.handle();
  return t;
}

Tween TweenManager::Storage::Move(Transform& transform, vec3 to, float duration) {
  Tween t = MakeTransformTween(Kind::Move, transform, duration);
  ColdOf(t.handle_.index).to3 = to;
  return t;
}

Tween TweenManager::Storage::LocalMove(Transform& transform, vec3 to, float duration) {
  Tween t = MakeTransformTween(Kind::LocalMove, transform, duration);
  ColdOf(t.handle_.index).to3 = to;
  return t;
}

Tween TweenManager::Storage::MoveY(Transform& transform, float y, float duration) {
  Tween t = MakeTransformTween(Kind::MoveY, transform, duration);
  At(t.handle_.index).to = y;
  return t;
}

Tween TweenManager::Storage::Scale(Transform& transform, vec3 to, float duration) {
  Tween t = MakeTransformTween(Kind::Scale, transform, duration);
  ColdOf(t.handle_.index).to3 = to;
  return t;
}

Tween TweenManager::Storage::Rotate(Transform& transform, vec3 eulerDegrees, float duration) {
  Tween t = MakeTransformTween(Kind::Rotate, transform, duration);
  ColdOf(t.handle_.index).toRotation = EulerToQuat(eulerDegrees);
  return t;
}

Tween TweenManager::Storage::LocalRotate(Transform& transform, vec3 eulerDegrees, float duration) {
  Tween t = MakeTransformTween(Kind::LocalRotate, transform, duration);
  ColdOf(t.handle_.index).toRotation = EulerToQuat(eulerDegrees);
  return t;
}

Tween TweenManager::Storage::MakeShake(Kind kind, Transform& transform, float duration,
                                       vec3 strength, int vibrato, float randomness, bool snapping,
                                       bool fadeOut) {
  Tween t = MakeTransformTween(kind, transform, duration);
  At(t.handle_.index).ease = EaseType::Linear;
  Shake& s = ColdOf(t.handle_.index).shake;
  s.strength = glm::abs(strength);
  s.randomness = std::clamp(randomness, 0.0f, 180.0f);
  // At least out to one corner and back, however short the shake.
  float legs = float(std::max(vibrato, 0)) * std::max(duration, 0.0f);
  s.legs = std::max(2, int(std::lround(legs)));
  s.snapping = snapping;
  s.fadeOut = fadeOut;
  RestartShake(s);
  return t;
}

Tween TweenManager::Storage::ShakePosition(Transform& transform, float duration, vec3 strength,
                                           int vibrato, float randomness, bool snapping,
                                           bool fadeOut) {
  return MakeShake(Kind::ShakePosition, transform, duration, strength, vibrato, randomness,
                   snapping, fadeOut);
}

Tween TweenManager::Storage::ShakeRotation(Transform& transform, float duration, vec3 strength,
                                           int vibrato, float randomness, bool snapping,
                                           bool fadeOut) {
  return MakeShake(Kind::ShakeRotation, transform, duration, strength, vibrato, randomness,
                   snapping, fadeOut);
}

bool TweenManager::Storage::StartTransform(Hot& h, Cold& c) {
  Transform* tr = Resolve(c.transform);
  if (!tr) return false;
  switch (h.kind) {
    case Kind::Move:
      c.from3 = tr->position();
      break;
    case Kind::LocalMove:
    case Kind::ShakePosition:
      c.from3 = tr->localPosition();
      break;
    case Kind::MoveY:
      h.from = tr->position().y;
      break;
    case Kind::Scale:
      c.from3 = tr->localScale();
      break;
    case Kind::Rotate:
      c.fromRotation = tr->rotation();
      break;
    case Kind::LocalRotate:
    case Kind::ShakeRotation:
      c.fromRotation = tr->localRotation();
      break;
    default:
      break;
  }
  return true;
}

bool TweenManager::Storage::ApplyTransform(Hot& h, Cold& c, float t, float e) {
  Transform* tr = Resolve(c.transform);
  if (!tr) return false;
  switch (h.kind) {
    case Kind::Move:
      tr->SetPosition(Mix(c.from3, c.to3, e));
      break;
    case Kind::LocalMove:
      tr->SetLocalPosition(Mix(c.from3, c.to3, e));
      break;
    case Kind::MoveY: {
      vec3 p = tr->position();
      p.y = Mix(h.from, h.to, e);
      tr->SetPosition(p);
      break;
    }
    case Kind::Scale:
      tr->SetLocalScale(Mix(c.from3, c.to3, e));
      break;
    case Kind::Rotate:
      tr->SetRotation(Turn(c.fromRotation, c.toRotation, e));
      break;
    case Kind::LocalRotate:
      tr->SetLocalRotation(Turn(c.fromRotation, c.toRotation, e));
      break;
    case Kind::ShakePosition: {
      if (t >= 1.0f) {
        tr->SetLocalPosition(c.from3);  // exactly home, snapping or not
        break;
      }
      vec3 p = c.from3 + ShakeOffset(c.shake, t);
      tr->SetLocalPosition(c.shake.snapping ? glm::round(p) : p);
      break;
    }
    case Kind::ShakeRotation: {
      if (t >= 1.0f) {
        tr->SetLocalRotation(c.fromRotation);
        break;
      }
      tr->SetLocalRotation(c.fromRotation * EulerToQuat(ShakeOffset(c.shake, t)));
      break;
    }
    default:
      break;
  }
  return true;
}

bool TweenManager::Storage::DeferShakeTurn(Hot& h, float t) {
  Cold& c = ColdOf(h.id);
  if (!Resolve(c.transform)) return false;
  DeferTurn(c, t);
  return true;
}

void TweenManager::Storage::DeferTurn(Cold& c, float t) {
  DrawShakeLegs(c.shake, t);
  DeferredTurn turn{c.transform, &c, t};
  for (DeferredTurn& d : deferred_)
    if (d.transform == turn.transform) {
      d = turn;  // written over before anyone could see it
      return;
    }
  if (deferred_.size() == kDeferredTurns) WriteDeferredTurns();
  deferred_.push_back(turn);
}

void TweenManager::Storage::WriteDeferredTurns() {
  for (const DeferredTurn& d : deferred_)
    if (Transform* tr = Resolve(d.transform)) {
      Shake& s = d.shake->shake;
      WorkOutShakeLegs(s);
      tr->SetLocalRotation(d.shake->fromRotation * EulerToQuat(ShakeOffsetAt(s, d.t)));
    }
  deferred_.clear();
}

void TweenManager::Storage::RestartShake(Shake& s) {
  s.leg = -1;
  s.drawnLeg = -1;
  s.drawCount = 0;  // corners of the last loop not worked out are not needed any more
  s.drawnAny = false;
  s.legTo = vec3(0);
  s.lastDirection = vec3(0);
}

// The offset from home at progress t in [0, 1). Legs run between corner offsets; the
// first leg leaves home, the last returns to it. Corners are drawn in order as the shake
// reaches them, so a long frame that skips legs still draws the same sequence.
vec3 TweenManager::Storage::ShakeOffset(Shake& s, float t) {
  DrawShakeLegs(s, t);
  WorkOutShakeLegs(s);
  return ShakeOffsetAt(s, t);
}

namespace {
int LegAt(int legs, float t) {
  return std::clamp(int(t * float(legs)), 0, legs - 1);
}
bool Shakes(vec3 strength) {
  return strength.x > 0 || strength.y > 0 || strength.z > 0;
}
}  // namespace

void TweenManager::Storage::DrawShakeLegs(Shake& s, float t) {
  int leg = LegAt(s.legs, t);
  while (s.drawnLeg < leg) {
    if (s.drawCount == kShakeDraws) WorkOutShakeLegs(s);
    ++s.drawnLeg;
    // The last corner is home, and a shake with no strength has no direction: no draws.
    if (s.drawnLeg + 1 >= s.legs || !Shakes(s.strength)) continue;
    ShakeDraw& d = s.draws[s.drawCount++];
    d.z = RandomIn(-1, 1);
    d.a = RandomIn(0, 2 * glm::pi<float>());
    if (s.drawnAny) d.angle = RandomIn(-s.randomness, s.randomness);
    s.drawnAny = true;
  }
}

void TweenManager::Storage::WorkOutShakeLegs(Shake& s) {
  int next = 0;
  while (s.leg < s.drawnLeg) {
    ++s.leg;
    s.legFrom = s.legTo;
    int corner = s.leg + 1;
    if (corner >= s.legs) {
      s.legTo = vec3(0);
    } else {
      float fade = s.fadeOut ? 1.0f - float(corner) / float(s.legs) : 1.0f;
      vec3 d = Shakes(s.strength) ? ShakeDirection(s, s.draws[next++]) : vec3(0);
      s.legTo = d * s.strength * fade;
    }
  }
  s.drawCount = 0;
}

vec3 TweenManager::Storage::ShakeOffsetAt(const Shake& s, float t) {
  int leg = LegAt(s.legs, t);
  float u = std::clamp(t * float(s.legs) - float(leg), 0.0f, 1.0f);
  return Mix(s.legFrom, s.legTo, u);
}

// A unit direction within the axes that have strength: the first at random, each next one
// the opposite of the last turned by up to `randomness` degrees about a random axis.
vec3 TweenManager::Storage::ShakeDirection(Shake& s, const ShakeDraw& draw) {
  vec3 mask(s.strength.x > 0 ? 1.f : 0.f, s.strength.y > 0 ? 1.f : 0.f,
            s.strength.z > 0 ? 1.f : 0.f);
  auto randomUnit = [&] {
    float z = draw.z;
    float a = draw.a;
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return vec3(r * std::cos(a), r * std::sin(a), z);
  };
  vec3 d;
  vec3 back = -s.lastDirection;
  if (s.lastDirection == vec3(0)) {
    d = randomUnit();
  } else {
    vec3 axis = glm::cross(back, randomUnit());
    if (glm::length(axis) < 1e-3f)
      axis = glm::cross(back, std::abs(back.x) < 0.9f ? Right() : Up());
    float angle = glm::radians(draw.angle);
    d = glm::angleAxis(angle, glm::normalize(axis)) * back;
  }
  d *= mask;
  if (glm::length(d) < 1e-4f) d = back * mask;  // turned straight out of the shaking axes
  if (glm::length(d) < 1e-4f) d = mask.x > 0 ? Right() : mask.y > 0 ? Up() : Forward();
  d = glm::normalize(d);
  s.lastDirection = d;
  return d;
}

}  // namespace mp
