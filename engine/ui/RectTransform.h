// RectTransform: the interface layout of one object, relative to its parent's rectangle
// (or the Canvas above it). Lives beside the object's Transform; only the local scale's
// x and y of the Transform are used (around the pivot), its position is not.
//
// Coordinates are y down: anchor and pivot (0, 0) are the parent's top-left corner, (1, 1)
// its bottom-right; anchoredPosition moves the pivot right and down, in reference pixels.
// The rectangle's size is the anchors' span of the parent plus sizeDelta.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mp {

class Canvas;

// An axis-aligned rectangle: top-left corner and size, y down.
struct Rect {
  vec2 min{0};
  vec2 size{0};

  vec2 max() const { return min + size; }
  vec2 center() const { return min + size * 0.5f; }
  float width() const { return size.x; }
  float height() const { return size.y; }
  // Edges count as inside.
  bool Contains(vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
};

class RectTransform final : public Component {
 public:
  vec2 anchorMin{0.5f};
  vec2 anchorMax{0.5f};
  vec2 pivot{0.5f};
  vec2 anchoredPosition{0};
  vec2 sizeDelta{100};

  void VisitFields(FieldVisitor& v) override;

  // The object's rectangle in screen pixels for a screen of `screenSize` pixels, through
  // every RectTransform above it up to its Canvas (a default 540 x 960 screen-space canvas
  // when there is none).
  Rect ScreenRect(vec2 screenSize) const;
  bool Contains(vec2 screenPoint, vec2 screenSize) const {
    return ScreenRect(screenSize).Contains(screenPoint);
  }
  // The nearest Canvas at or above this object, or nullptr.
  Canvas* canvas() const;
};

}  // namespace mp
