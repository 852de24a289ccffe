#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/ReferenceScreen.h"
#include "engine/ui/Canvas.h"

namespace mp {
namespace {

// Maps a point of one object's layout space to screen pixels: screen = offset + p * scale.
struct Mapping {
  vec2 offset{0};
  vec2 scale{1};
  vec2 Apply(vec2 p) const { return offset + p * scale; }
};

// A layout space and the rectangle of its object inside it.
struct Frame {
  Mapping map;
  Rect rect;
};

float DefaultScale(vec2 screen) {
  if (screen.x <= 0 || screen.y <= 0) return 1;
  return std::min(screen.x / kReferenceScreen.x, screen.y / kReferenceScreen.y);
}

Rect Normalised(vec2 a, vec2 b) {
  return Rect{glm::min(a, b), glm::abs(b - a)};
}

// The child's rectangle inside its parent's, and the child's own layout space.
Frame Place(const Frame& parent, const RectTransform& rt) {
  const Rect& p = parent.rect;
  vec2 lo = p.min + rt.anchorMin * p.size;
  vec2 hi = p.min + rt.anchorMax * p.size;
  vec2 size = (hi - lo) + rt.sizeDelta;
  vec2 pivotPoint = lo + (hi - lo) * rt.pivot + rt.anchoredPosition;
  vec2 s = vec2(rt.transform().localScale());
  Frame f;
  f.rect = Normalised(pivotPoint - rt.pivot * size, pivotPoint + (vec2(1) - rt.pivot) * size);
  // Local scale shrinks or grows the object and its children around the pivot.
  f.map.scale = parent.map.scale * s;
  f.map.offset = parent.map.offset + pivotPoint * (vec2(1) - s) * parent.map.scale;
  return f;
}

Frame Layout(const RectTransform& rt, vec2 screen) {
  std::vector<const RectTransform*> chain;
  const Canvas* canvas = nullptr;
  for (const Transform* t = &rt.transform(); t; t = t->parent()) {
    GameObject& g = t->gameObject();
    if ((canvas = g.GetComponent<Canvas>())) break;
    if (auto* r = g.GetComponent<RectTransform>()) chain.push_back(r);
  }
  Frame f;
  if (canvas) {
    f.map.scale = vec2(canvas->ScaleFactor(screen));
    f.rect = Rect{vec2(0), canvas->Size(screen)};
  } else {
    // No canvas above: lay out as under a default screen-space one.
    float k = DefaultScale(screen);
    f.map.scale = vec2(k);
    f.rect = Rect{vec2(0), screen / k};
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) f = Place(f, **it);
  return f;
}

}  // namespace

void RectTransform::VisitFields(FieldVisitor& v) {
  v("anchorMin", anchorMin);
  v("anchorMax", anchorMax);
  v("pivot", pivot);
  v("anchoredPosition", anchoredPosition);
  v("sizeDelta", sizeDelta);
}

Rect RectTransform::ScreenRect(vec2 screen) const {
  Frame f = Layout(*this, screen);
  return Normalised(f.map.Apply(f.rect.min), f.map.Apply(f.rect.max()));
}

Canvas* RectTransform::canvas() const {
  return gameObject().GetComponentInParent<Canvas>();
}

}  // namespace mp
