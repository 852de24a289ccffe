// EventSystem: turns pointer presses into the interface's answers. Owned by the World as a
// System (one per World, installed by UiEvents() on first use; the Engine should install it
// at start-up). It keeps the selected object, routes a press to the top-most control under
// it (a Button that can be clicked, or a Joystick) and clicks the button when the pointer
// is released inside it. A shown Image that blocks pointers and lies on top stops the press
// (see Image.h). Only screen-space canvases take taps.
//
// Top-most: a canvas of higher sortOrder wins; within one canvas later objects in the
// hierarchy (later siblings, children after parents) are on top; canvases of equal order
// stack in hierarchy order.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/ReferenceScreen.h"
#include "engine/core/World.h"

namespace mp {

class Button;
class Joystick;

class EventSystem final : public System {
 public:
  explicit EventSystem(World& world) : world_(world) {}

  // The screen in pixels; the host sets it from its window (the reference screen headless).
  vec2 screenSize = kReferenceScreen;

  GameObject* selected() const { return selected_.get(); }
  void SetSelected(GameObject* object) { selected_ = object; }

  // The control under `screen` that a press would reach, or nullptr.
  Component* HitTest(vec2 screen) const;
  // Selects and presses the top-most control under the point; a press on nothing clears
  // the selection. Returns the pressed object or nullptr.
  GameObject* PointerDown(vec2 screen);
  // Moves a pressed joystick.
  void PointerDrag(vec2 screen);
  // Releases the press: a button clicks when released inside itself and still clickable;
  // released outside, nothing happens. True when a click ran.
  bool PointerUp(vec2 screen);
  // The host's per-frame feed: mouse button 0 (touch) at the sampled pointer.
  void ProcessInput(const Input& input);

  // For scripts: selects the object and clicks its Button as if tapped. False (and a log
  // line) when it has no Button or the button refuses.
  bool Click(GameObject& object);

  // Records for tests and dumps.
  int downCount = 0;
  int upCount = 0;
  std::vector<std::string> clicked;  // paths of the objects whose buttons ran, in order

 private:
  World& world_;
  Ref<GameObject> selected_;
  Ref<Button> pressedButton_;
  Ref<Joystick> pressedJoystick_;
};

// The World's EventSystem, installed on first use.
EventSystem& UiEvents(World& world);
EventSystem& UiEvents();  // the current World's

}  // namespace mp
