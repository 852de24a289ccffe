// Image: a sprite drawn over its RectTransform's rectangle, tinted by a colour and
// optionally filled only in part (progress and gas bars). The sprite is a texture name
// under assets/textures; the renderer resolves it. Owned by its GameObject. A shown image
// stops pointer presses from reaching what lies under it (panels, dimmed backgrounds); a
// press on it goes to a control on its own object or an ancestor, if any. Decorative
// images turn `blocksPointers` off.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mp {

class Image final : public Component {
 public:
  std::string sprite;    // "ui/button_green" under assets/textures; empty draws a plain rectangle
  vec4 color{1};         // RGBA, each 0..1
  float fillAmount = 1;  // the shown part, 0..1
  bool blocksPointers = true;

  void VisitFields(FieldVisitor& v) override;

  // Clamps to 0..1; counted in fillChanges.
  void SetFillAmount(float amount);
  // Sets the colour from "#RRGGBB" / "#RRGGBBAA"; false (colour unchanged) on bad text.
  bool SetColor(std::string_view html);

  int fillChanges = 0;
};

}  // namespace mp
