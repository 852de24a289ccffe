// Light: the scene's directional light (the sun). It shines along its transform's forward;
// the first active, enabled Light is used, with shadows from a shadow map. The scene's
// ambient light is set here too. Owned by its GameObject.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace mp {

class Light final : public Component {
 public:
  vec4 color{1, 0.96f, 0.89f, 1};  // RGBA 0..1
  float intensity = 1;
  bool shadows = true;
  float shadowStrength = 0.8f;  // 0: no darkening, 1: only ambient in shadow
  float shadowDistance = 60;    // metres from the camera that get shadows
  vec4 ambientColor{0.45f, 0.47f, 0.52f, 1};

  void VisitFields(FieldVisitor& v) override {
    v("color", color);
    v("intensity", intensity);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
    v("shadowDistance", shadowDistance);
    v("ambientColor", ambientColor);
  }
};

}  // namespace mp
