// Builds interface objects for the ui tests: a canvas and rect-laid-out children, in a
// TestWorld, with the EventSystem installed before any frame runs.
#pragma once

#include <string>

#include "engine/ui/ui.h"
#include "support/TestWorld.h"

namespace mp::test {

struct RectSetup {
  vec2 anchorMin{0.5f};
  vec2 anchorMax{0.5f};
  vec2 pivot{0.5f};
  vec2 position{0};
  vec2 size{100};
};

class UiScene {
 public:
  UiScene() : events(UiEvents(tw.world())) { RegisterUiTypes(); }

  GameObject& AddCanvas(std::string name, int sortOrder = 0) {
    GameObject& g = tw.world().CreateObject(std::move(name));
    g.AddComponent<Canvas>().sortOrder = sortOrder;
    return g;
  }
  GameObject& AddRect(std::string name, GameObject& parent, const RectSetup& r) {
    GameObject& g = tw.world().CreateObject(std::move(name), &parent.transform());
    auto& rt = g.AddComponent<RectTransform>();
    rt.anchorMin = r.anchorMin;
    rt.anchorMax = r.anchorMax;
    rt.pivot = r.pivot;
    rt.anchoredPosition = r.position;
    rt.sizeDelta = r.size;
    return g;
  }
  Button& AddButton(std::string name, GameObject& parent, const RectSetup& r) {
    return AddRect(std::move(name), parent, r).AddComponent<Button>();
  }

  TestWorld tw;
  EventSystem& events;
};

}  // namespace mp::test
