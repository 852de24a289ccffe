// scrTimer: a number label that counts seconds up or down to a limit, attached to its
// subject by a timeline Timer entry. Runs from Setup until it finishes; a finished timer
// stays inert (or destroys its object). Owned by its GameObject.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/Text.h"

namespace mp {

class scrTimer : public Behaviour {
 public:
  Ref<Text> myText;  // the label on the same object, taken on the first frame
  bool isIncrease = false;
  float limit = 0;          // seconds
  float startingValue = 0;  // seconds
  float currentValue = 0;   // seconds
  bool isStarted = false;
  bool isFinished = false;  // never cleared
  bool destroyOnFinish = false;

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  void Setup(bool _isIncrease, float _limit, float _startingValue, bool _destroy);
};

}  // namespace mp
