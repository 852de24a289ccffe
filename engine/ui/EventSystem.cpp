#include "engine/ui/EventSystem.h"

#include <tuple>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiCall.h"

namespace mp {
namespace {

struct Candidate {
  Component* control = nullptr;
  std::tuple<int, size_t, size_t> order;  // canvas sortOrder, canvas index, draw index
};

bool Reaches(Component& c, vec2 point, vec2 screen) {
  auto* rt = c.gameObject().GetComponent<RectTransform>();
  return rt && rt->Contains(point, screen);
}

// Walks one canvas's objects in drawing order, skipping inactive ones and nested
// canvases (they stack on their own).
void Walk(GameObject& g, const Canvas& canvas, vec2 point, vec2 screen, size_t canvasIndex,
          size_t& draw, Candidate& best) {
  if (!g.activeInHierarchy()) return;
  if (auto* c = g.GetComponent<Canvas>(); c && c != &canvas) return;
  size_t index = draw++;
  auto consider = [&](Component* control) {
    std::tuple<int, size_t, size_t> order{canvas.sortOrder, canvasIndex, index};
    if (!best.control || best.order < order) best = {control, order};
  };
  for (Button* b : g.GetComponents<Button>())
    if (b->CanBeClicked() && Reaches(*b, point, screen)) consider(b);
  for (Joystick* j : g.GetComponents<Joystick>())
    if (j->isActiveAndEnabled() && Reaches(*j, point, screen)) consider(j);
  // After the controls: an image on a control's own object does not hide it.
  for (Image* i : g.GetComponents<Image>())
    if (i->blocksPointers && i->isActiveAndEnabled() && Reaches(*i, point, screen)) consider(i);
  for (Transform* child : g.transform().children())
    Walk(child->gameObject(), canvas, point, screen, canvasIndex, draw, best);
}

// A press on an image goes to the nearest control on its object or above it within its
// canvas; a control there that cannot take it (a button not clickable) takes it all the same,
// so the press reaches nothing. With no control above, the image stops the press.
Component* ControlAbove(Image& image) {
  for (Transform* t = &image.transform(); t; t = t->parent()) {
    GameObject& g = t->gameObject();
    if (auto* b = g.GetComponent<Button>()) return b->CanBeClicked() ? b : nullptr;
    if (auto* j = g.GetComponent<Joystick>()) return j->isActiveAndEnabled() ? j : nullptr;
    if (g.GetComponent<Canvas>()) break;
  }
  return nullptr;
}

}  // namespace

Component* EventSystem::HitTest(vec2 point) const {
  Candidate best;
  size_t canvasIndex = 0;
  for (Canvas* canvas : world_.FindObjectsOfType<Canvas>()) {
    ++canvasIndex;
    if (canvas->worldSpace || !canvas->isActiveAndEnabled()) continue;
    size_t draw = 0;
    Walk(canvas->gameObject(), *canvas, point, screenSize, canvasIndex, draw, best);
  }
  if (auto* image = dynamic_cast<Image*>(best.control)) return ControlAbove(*image);
  return best.control;
}

GameObject* EventSystem::PointerDown(vec2 point) {
  ++downCount;
  pressedButton_ = nullptr;
  pressedJoystick_ = nullptr;
  Component* hit = HitTest(point);
  SetSelected(hit ? &hit->gameObject() : nullptr);
  if (auto* b = dynamic_cast<Button*>(hit)) {
    ++b->pressCount;
    pressedButton_ = b;
  } else if (auto* j = dynamic_cast<Joystick*>(hit)) {
    pressedJoystick_ = j;
    j->PointerDown(point, screenSize);
  }
  return selected();
}

void EventSystem::PointerDrag(vec2 point) {
  if (Joystick* j = pressedJoystick_.get()) j->PointerDrag(point, screenSize);
}

bool EventSystem::PointerUp(vec2 point) {
  ++upCount;
  Button* b = pressedButton_.get();
  Joystick* j = pressedJoystick_.get();
  pressedButton_ = nullptr;
  pressedJoystick_ = nullptr;
  if (j) j->PointerUp();
  if (!b || !b->CanBeClicked() || !Reaches(*b, point, screenSize)) return false;
  std::string path = ObjectPath(b->gameObject());
  if (!b->Click()) return false;
  clicked.push_back(std::move(path));
  return true;
}

void EventSystem::ProcessInput(const Input& input) {
  if (input.GetMouseButtonDown(0)) PointerDown(input.pointer);
  if (input.GetMouseButton(0)) PointerDrag(input.pointer);
  if (input.GetMouseButtonUp(0)) PointerUp(input.pointer);
}

bool EventSystem::Click(GameObject& object) {
  auto* b = object.GetComponent<Button>();
  if (!b) {
    world_.log.Write("click: " + ObjectPath(object) + " has no Button");
    return false;
  }
  SetSelected(&object);
  std::string path = ObjectPath(object);
  if (!b->Click()) return false;
  clicked.push_back(std::move(path));
  return true;
}

EventSystem& UiEvents(World& world) {
  if (auto* s = world.GetSystem<EventSystem>()) return *s;
  return world.AddSystem(std::make_unique<EventSystem>(world));
}

EventSystem& UiEvents() {
  return UiEvents(World::Current());
}

}  // namespace mp
