/*
 * Holds a value inside its range, with SetRange going through SetValue and that through
 * SetValueWithoutNotify, so clamping and rounding happen in one place.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace mp {
namespace {

float Clamp(float v, float a, float b) {
  // Sorts the bounds first, because std::clamp is undefined when the low bound exceeds the high
  // one.
  return std::clamp(v, std::min(a, b), std::max(a, b));
}

}  // namespace

void Slider::VisitFields(FieldVisitor& v) {
  v("value", value);
  v("minValue", minValue);
  v("maxValue", maxValue);
  v("wholeNumbers", wholeNumbers);
  v("onValueChanged", onValueChanged);
}

void Slider::SetValueWithoutNotify(float v) {
  if (std::isnan(v)) return;
  float c = Clamp(v, minValue, maxValue);
  // Rounding can leave the range again: with a maximum of 2.5, 2.5 rounds to 3 and is brought back
  // to 2.5.
  if (wholeNumbers) c = Clamp(std::round(c), minValue, maxValue);
  value = c;
}

void Slider::SetValue(float v) {
  float before = value;
  SetValueWithoutNotify(v);
  if (value == before) return;
  ++valueChanges;
  // Runs a copy, so a handler may change onValueChanged without upsetting the loop.
  std::vector<UiCall> handlers = onValueChanged;
  GameObject& owner = gameObject();
  for (const UiCall& call : handlers) RunUiCall(call, owner, "Slider");
}

void Slider::SetRange(float min, float max) {
  minValue = min;
  maxValue = max;
  SetValue(value);
}

float Slider::fillFraction() const {
  float span = maxValue - minValue;
  if (span == 0) return 0;
  // A reversed range works too: from 10 to 0, value 4 gives -6 / -10 = 0.6.
  return std::clamp((value - minValue) / span, 0.0f, 1.0f);
}

}  // namespace mp
