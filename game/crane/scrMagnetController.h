// scrMagnetController: the joystick-driven crane, one per level, held by the game manager.
// Stand-in: only the fields and operations the level flow uses; the crane work fills in the
// motion, probes and gas burning.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/Joystick.h"

namespace mp {

class scrMagnetController : public Behaviour {
 public:
  bool isWreckingBall = false;  // written by the game manager on the level's first frame
  Ref<Joystick> joystick;       // the on-screen stick; its object is shown when play begins

  void VisitFields(FieldVisitor& v) override {
    v("isWreckingBall", isWreckingBall);
    v("joystick", joystick);
  }

  // Stand-ins, filled in by the crane work.
  void ResetAnimation() {}  // pulls arm and hand fully in
  void FinishSetting() {}   // slows the crane when the level is lost
};

}  // namespace mp
