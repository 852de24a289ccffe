/*
 * Keeps the placed position from OnStart and on each update writes that plus a share of the
 * travel, so offsets do not add up.
 */
#include "game/ui/scrStickHint.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"

namespace mp {

void scrStickHint::VisitFields(FieldVisitor& v) {
  v("direction", direction);
  v("travel", travel);
  v("period", period);
}

void scrStickHint::OnStart() {
  if (auto* rect = gameObject().GetComponent<RectTransform>()) rest_ = rect->anchoredPosition;
  started_ = true;
}

void scrStickHint::OnEnable() {
  // A hint shown again begins with a fresh push.
  clock_ = 0;
}

float scrStickHint::Stroke(float t, float period) {
  // Also catches NaN; a zero period would divide by zero below.
  if (!(period > 0)) return 0;
  float u = std::fmod(std::max(t, 0.0f), period) / period;
  auto ease = [](float x) { return x * x * (3 - 2 * x); };  // smooth in and out
  // With a period of 1.4 s: out until 0.63, held until 0.91, back at 1.26, then at rest.
  if (u < 0.45f) return ease(u / 0.45f);
  if (u < 0.65f) return 1;
  if (u < 0.9f) return 1 - ease((u - 0.65f) / 0.25f);
  return 0;
}

void scrStickHint::OnUpdate() {
  auto* rect = gameObject().GetComponent<RectTransform>();
  if (!rect || !started_) return;
  clock_ += world().time.deltaTime;
  vec2 d = direction;
  if (float length = glm::length(d); length > 0) d /= length;
  rect->anchoredPosition = rest_ + d * travel * Stroke(clock_, period);
}

}  // namespace mp
