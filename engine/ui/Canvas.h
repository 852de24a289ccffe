// Canvas: the root of a tree of rect-laid-out interface objects. A screen-space canvas is
// laid out in reference pixels (the reference screen by default) and scaled to the screen; a
// world-space canvas (text over the shredder) keeps its reference units and takes no taps.
//
// Screen coordinates are pixels from the top left, y down, like pointer input; the layout
// below a canvas uses the same orientation. Scaling: scale = min(screenW / referenceWidth,
// screenH / referenceHeight), and the canvas covers the whole screen, so the shorter side
// of the screen shows exactly the reference size and the longer side shows more room.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ReferenceScreen.h"

namespace mp {

class Canvas final : public Component {
 public:
  float referenceWidth = kReferenceWidth;
  float referenceHeight = kReferenceHeight;
  bool worldSpace = false;
  int sortOrder = 0;  // a higher order is drawn on top and takes taps first

  void VisitFields(FieldVisitor& v) override;

  // Screen pixels per reference pixel; 1 for a world-space canvas.
  float ScaleFactor(vec2 screenSize) const;
  // The canvas's size in its own (reference) units: the screen divided by the scale.
  vec2 Size(vec2 screenSize) const;
};

}  // namespace mp
