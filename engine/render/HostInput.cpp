/*
 * Writes window events into the World's Input and passes the result on once a frame. BeginFrame
 * must come first, then the event calls, then EndFrame. Fingers live twice: as entries in
 * `touches` and, for the one held in pointerFinger_, as the mouse, so code that knows just the
 * pointer works with touch.
 */
#include "engine/render/HostInput.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"

namespace mp {
namespace {

enum Phase { kBegan = 0, kMoved = 1, kStationary = 2, kEnded = 3 };

Touch* FindTouch(Input& in, int id) {
  for (Touch& t : in.touches)
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace

void HostInput::BeginFrame() {
  Input& in = world_.input;
  in.BeginFrame();
  // A lifted finger stays in the list as kEnded until the next frame starts, so that scripts get
  // one frame to see it.
  std::erase_if(in.touches, [](const Touch& t) { return t.phase == kEnded; });
  for (Touch& t : in.touches) t.phase = kStationary;
}

void HostInput::MouseButton(int button, bool down, vec2 pixel) {
  Input& in = world_.input;
  in.pointer = pixel;
  if (down)
    in.PressMouse(button);
  else
    in.ReleaseMouse(button);
}

void HostInput::MouseMove(vec2 pixel) {
  world_.input.pointer = pixel;
}

void HostInput::FingerDown(int64_t finger, vec2 pixel) {
  Input& in = world_.input;
  // Keeps the low 31 bits, so the id is a non-negative int: finger 0x100000005 becomes 5. The
  // other finger calls mask the same way to find the entry.
  int id = int(finger & 0x7fffffff);
  if (Touch* t = FindTouch(in, id))
    *t = Touch{id, pixel, kBegan};
  else
    in.touches.push_back(Touch{id, pixel, kBegan});
  if (pointerFinger_ < 0) {
    pointerFinger_ = finger;
    MouseButton(0, true, pixel);
  }
}

void HostInput::FingerMove(int64_t finger, vec2 pixel) {
  Input& in = world_.input;
  if (Touch* t = FindTouch(in, int(finger & 0x7fffffff))) {
    t->position = pixel;
    // A finger that lands and moves within one frame stays kBegan, or its start would go unseen.
    if (t->phase != kBegan) t->phase = kMoved;
  }
  if (finger == pointerFinger_) MouseMove(pixel);
}

void HostInput::FingerUp(int64_t finger, vec2 pixel) {
  Input& in = world_.input;
  if (Touch* t = FindTouch(in, int(finger & 0x7fffffff))) {
    t->position = pixel;
    t->phase = kEnded;
  }
  if (finger == pointerFinger_) {
    // No finger still down takes over as the mouse; the next FingerDown does.
    pointerFinger_ = -1;
    MouseButton(0, false, pixel);
  }
}

void HostInput::Key(int code, bool down) {
  if (down)
    world_.input.PressKey(code);
  else
    world_.input.ReleaseKey(code);
}

void HostInput::ReleaseAll() {
  Input& in = world_.input;
  std::vector<int> held(in.keysHeld.begin(), in.keysHeld.end());
  for (int k : held) in.ReleaseKey(k);
  for (int b = 0; b < 3; ++b)
    if (in.mouseHeld[b]) in.ReleaseMouse(b);
  for (Touch& t : in.touches) t.phase = kEnded;
  pointerFinger_ = -1;
}

vec2 HostInput::KeyboardAxes() const {
  const Input& in = world_.input;
  auto held = [&](int a, int b) { return in.keysHeld.count(a) || in.keysHeld.count(b); };
  vec2 v{float(held(int(mp::Key::Right), 'd')) - float(held(int(mp::Key::Left), 'a')),
         float(held(int(mp::Key::Up), 'w')) - float(held(int(mp::Key::Down), 's'))};
  // Right and Up give (1, 1) of length 1.41, scaled to (0.71, 0.71); opposite keys cancel to 0,
  // which is returned undivided.
  float len = glm::length(v);
  return len > 1 ? v / len : v;
}

void HostInput::EndFrame(vec2 screenSize) {
  EventSystem& events = UiEvents(world_);
  events.screenSize = screenSize;
  events.ProcessInput(world_.input);
  vec2 keys = KeyboardAxes();
  bool anyKey = keys != vec2(0);
  if (!anyKey && !keysDroveSticks_) return;
  // Keys push the sticks while held; when the last one is let go the sticks return to 0
  // once, so scripts and fingers are not overridden afterwards.
  for (Joystick* j : world_.FindObjectsOfType<Joystick>())
    if (j->isActiveAndEnabled() && !j->isPressed()) j->SetAxes(keys.x, keys.y);
  keysDroveSticks_ = anyKey;
}

}  // namespace mp
