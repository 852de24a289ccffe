// scrMagnet: the crane's magnet (or wrecking ball), held by the game manager.
// Stand-in: only the fields and operations the level flow uses; the crane work fills in the
// pull, hold and drop.
#pragma once

#include "engine/core/core.h"

namespace mp {

class scrMagnet : public Behaviour {
 public:
  bool isWreckingBall = false;  // written by the game manager on the level's first frame
  float power = 0;              // magnet power; copied from the game manager at start-up

  void VisitFields(FieldVisitor& v) override {
    v("isWreckingBall", isWreckingBall);
    v("power", power);
  }

  // Stand-in, filled in by the crane work: lets the load fall with physics.
  void DropWithRigidbody(float /*_power*/) {}
};

}  // namespace mp
