// Slider: a value between a minimum and a maximum, shown as a filled bar (progress, gas).
// SetValue clamps (and rounds for whole numbers) and runs the change handlers when the
// value changed. Tweens drive it through SetValue. Owned by its GameObject.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UiCall.h"

namespace mp {

class Slider final : public Component {
 public:
  float value = 0;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  std::vector<UiCall> onValueChanged;  // run after the value changes

  void VisitFields(FieldVisitor& v) override;

  void SetValue(float v);
  // Sets the value without running the handlers.
  void SetValueWithoutNotify(float v);
  // Sets the range and clamps the value into it.
  void SetRange(float min, float max);
  void SetMaxValue(float max) { SetRange(minValue, max); }
  // (value - min) / (max - min) in 0..1; 0 for an empty range.
  float fillFraction() const;

  int valueChanges = 0;  // SetValue calls that changed the value
};

}  // namespace mp
