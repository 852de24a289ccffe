// scrSlider: moves the UI slider on its object toward a target value at speed + 1 units per
// second, attached by a timeline Slider entry. Runs from Setup until it reaches the target;
// a finished one stays inert (or destroys its object). Owned by its GameObject.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/Slider.h"

namespace mp {

class scrSlider : public Behaviour {
 public:
  Ref<Slider> mySlider;  // the slider on the same object, taken on the first frame
  bool isStarted = false;
  bool isFinished = false;  // never cleared
  bool destroyOnFinish = false;
  float targetValue = 0;   // in the slider's own units
  float currentValue = 0;  // in the slider's own units
  float speed = 0;         // the slider moves speed + 1 units per second
  bool isIncrease = false;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  void Setup(float _targetValue, float _speed, bool _destroyOnFinish);
  void Refresh(float _targetValue, float _speed, bool _destroyOnFinish);
};

}  // namespace mp
