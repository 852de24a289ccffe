/*
 * Counts frame time toward a limit and writes the whole seconds to a label. Setup arms it, and
 * OnUpdate does nothing before that or after the finish.
 */
#include "game/flow/scrTimer.h"

#include <string>

#include "game/common/Numbers.h"

namespace mp {

void scrTimer::VisitFields(FieldVisitor& v) {
  v("myText", myText);
  v("isIncrease", isIncrease);
  v("limit", limit);
  v("startingValue", startingValue);
  v("currentValue", currentValue);
  v("isStarted", isStarted);
  v("isFinished", isFinished);
  v("destroyOnFinish", destroyOnFinish);
}

void scrTimer::OnStart() {
  myText = gameObject().GetComponent<Text>();
  if (!myText) LogLine("scrTimer on \"" + gameObject().name + "\": no Text to show the count");
}

// The caller gives the direction; it is not derived from the values. A start already at or past
// the limit finishes on the first update.
void scrTimer::Setup(bool _isIncrease, float _limit, float _startingValue, bool _destroy) {
  limit = _limit;
  startingValue = currentValue = _startingValue;
  isIncrease = _isIncrease;
  isStarted = true;
  destroyOnFinish = _destroy;
}

void scrTimer::OnUpdate() {
  if (!isStarted || isFinished) return;
  float dt = world().time.deltaTime;
  if (isIncrease) {
    if (currentValue < limit)
      currentValue += dt;
    else
      isFinished = true;
  } else {
    if (currentValue > limit)
      currentValue -= dt;
    else
      isFinished = true;
  }
  // The label is optional: without it the count still runs, finishes and can destroy the object.
  if (myText) myText->SetText(std::to_string(TruncateToInt(currentValue)));
  if (isFinished && destroyOnFinish) world().Destroy(gameObject());
}

}  // namespace mp
