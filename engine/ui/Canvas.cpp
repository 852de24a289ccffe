/*
 * Fits a reference-sized layout to the screen with one uniform scale.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Fields.h"

namespace mp {

void Canvas::VisitFields(FieldVisitor& v) {
  v("referenceWidth", referenceWidth);
  v("referenceHeight", referenceHeight);
  v("worldSpace", worldSpace);
  v("sortOrder", sortOrder);
}

float Canvas::ScaleFactor(vec2 screen) const {
  if (worldSpace || referenceWidth <= 0 || referenceHeight <= 0) return 1;
  if (screen.x <= 0 || screen.y <= 0) return 1;
  // The smaller ratio keeps the whole reference area visible: 1600x900 over 800x600 gives min(2,
  // 1.5) = 1.5.
  return std::min(screen.x / referenceWidth, screen.y / referenceHeight);
}

vec2 Canvas::Size(vec2 screen) const {
  if (worldSpace) return {referenceWidth, referenceHeight};
  // 1600x900 at scale 1.5 gives about 1067x600 units.
  return screen / ScaleFactor(screen);
}

}  // namespace mp
