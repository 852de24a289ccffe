// scrJunk: one junk item of the level. Stand-in: only its points, which fix the level's goal
// at start-up; the crane work fills in weight, gas cost, holding and physics.
#pragma once

#include "engine/core/core.h"

namespace mp {

class scrJunk : public Behaviour {
 public:
  float myPoint = 1;  // points and money the item is worth

  void VisitFields(FieldVisitor& v) override { v("myPoint", myPoint); }
};

}  // namespace mp
