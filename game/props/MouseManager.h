// MouseManager: sets the level's mouse cursor on its first frame, from a PNG texture under
// assets/textures with its hotspot near the tip. Owned by its object; the cursor itself is
// the platform's (engine/fx/Device.h).
#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/fx/Device.h"

namespace mp {

class MouseManager : public Behaviour {
 public:
  std::string cursorTexture;                          // texture name under assets/textures
  CursorMode cursorMode = CursorMode::ForceSoftware;  // drawn by the engine by default

  void VisitFields(FieldVisitor& v) override {
    v.FileField("cursorTexture", cursorTexture, AssetFolder::Textures);
    v("cursorMode", cursorMode);
  }
  void OnStart() override;

  // The hotspot of a texture of this size in pixels: (width / 2.5, height / 6), the second
  // division done on whole numbers (64 x 64 gives (25.6, 10)).
  static vec2 Hotspot(int width, int height);
};

}  // namespace mp
