// scrStickHint: the tutorial's pointing hand over the on-screen stick. It slides its own
// interface rectangle from where it was placed toward `direction` by `travel` reference
// pixels and back, again and again, showing the push a hint asks for. Owned by its object;
// the level's timeline shows and hides it.
#pragma once

#include "engine/core/core.h"

namespace mp {

class scrStickHint : public Behaviour {
 public:
  vec2 direction{1, 0};  // screen direction of the push, y down (right is (1, 0))
  float travel = 90;     // reference pixels from the rest place at the end of the push
  float period = 1.4f;   // seconds of one push and return

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void OnEnable() override;

  // The share of `travel` reached `t` seconds into a stroke: out over the first half
  // (eased), a short hold, then back.
  static float Stroke(float t, float period);

 private:
  vec2 rest_{0};
  bool started_ = false;
  float clock_ = 0;
};

}  // namespace mp
