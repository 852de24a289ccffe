/*
 * Steps a slider's value toward a target each frame. Setup stores the order and arms the
 * component, OnStart finds the slider and picks the direction, and OnUpdate moves it until the
 * target is reached.
 */
#include "game/flow/scrSlider.h"

namespace mp {

void scrSlider::VisitFields(FieldVisitor& v) {
  v("mySlider", mySlider);
  v("isStarted", isStarted);
  v("isFinished", isFinished);
  v("destroyOnFinish", destroyOnFinish);
  v("targetValue", targetValue);
  v("currentValue", currentValue);
  v("speed", speed);
  v("isIncrease", isIncrease);
}

// The direction comes from targetValue, so Setup has to run before this first frame.
void scrSlider::OnStart() {
  mySlider = gameObject().GetComponent<Slider>();
  if (!mySlider) {
    LogLine("scrSlider on \"" + gameObject().name + "\": no Slider to move");
    return;
  }
  currentValue = mySlider->value;
  isIncrease = mySlider->value <= targetValue;
}

void scrSlider::Setup(float _targetValue, float _speed, bool _destroyOnFinish) {
  speed = _speed;
  targetValue = _targetValue;
  destroyOnFinish = _destroyOnFinish;
  isStarted = true;
}

// Retargets a running slider by picking the direction again from its present value. Before OnStart
// there is no slider yet, and OnStart does that part.
void scrSlider::Refresh(float _targetValue, float _speed, bool _destroyOnFinish) {
  Setup(_targetValue, _speed, _destroyOnFinish);
  if (!mySlider) return;
  currentValue = mySlider->value;
  isIncrease = mySlider->value <= targetValue;
}

void scrSlider::OnUpdate() {
  // Without a slider there is nothing to move: the component stays inert.
  if (!isStarted || isFinished || !mySlider) return;
  // Speed 0 still moves 1 unit per second; speed 1 at a 0.1 s frame gives 0.2.
  float step = world().time.deltaTime * (speed + 1);
  if (isIncrease) {
    if (currentValue < targetValue)
      currentValue += step;
    else
      isFinished = true;
  } else {
    if (currentValue > targetValue)
      currentValue -= step;
    else
      isFinished = true;
  }
  mySlider->SetValue(currentValue);
  if (isFinished && destroyOnFinish) world().Destroy(gameObject());
}

}  // namespace mp
