// Rotate: turns its object every frame about its own axes by eulerAngles x speed degrees
// per second. Owned by its object.
#pragma once

#include "engine/core/core.h"

namespace mp {

class Rotate : public Behaviour {
 public:
  float speed = 0;      // factor on eulerAngles
  vec3 eulerAngles{0};  // degrees per second about each local axis, before `speed`

  void VisitFields(FieldVisitor& v) override {
    v("speed", speed);
    v("eulerAngles", eulerAngles);
  }
  void OnUpdate() override;

 private:
  // The last frame's turn: frames of one length turn by the same quaternion.
  vec3 turnDegrees_{0};
  quat turn_{1, 0, 0, 0};
  bool turnKnown_ = false;
};

}  // namespace mp
