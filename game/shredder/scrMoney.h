// scrMoney: one coin of the level's coin pool. The pool owns the coin objects; the economy
// arms a coin (Setup) and shows it, the coin counts down while shown, reports once to the
// money hole and hides itself, which hands it back to the pool. Cosmetic only.
#pragma once

#include "engine/core/core.h"

namespace mp {

class scrMoney : public Behaviour {
 public:
  float cooldown = 1;         // seconds the coin stays shown; set by Setup
  bool isGivedMoney = false;  // still owes one count to the money hole

  void VisitFields(FieldVisitor& v) override {
    v("cooldown", cooldown);
    v("isGivedMoney", isGivedMoney);
  }

  // Arms the coin for `_timer` seconds; the caller places and shows it.
  void Setup(float _timer);
  void OnUpdate() override;
};

}  // namespace mp
