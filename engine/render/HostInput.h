// HostInput: the window's pointer, touch and keyboard events turned into the World's input
// (Input.h: touch counts as mouse button 0; positions are pixels of the drawn frame from the
// top left), then fed once per frame to the EventSystem (press, drag, release) like a
// headless run's. On the desktop the arrow keys and WASD also drive every on-screen
// joystick that no finger holds. Platform-free: the host translates SDL events into these
// calls. Works on the World it was made with; owns nothing of it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace mp {

class World;

class HostInput {
 public:
  explicit HostInput(World& world) : world_(world) {}

  // Start of a frame, before the events: clears the went-down and went-up marks.
  void BeginFrame();
  // Mouse buttons 0 left, 1 right, 2 middle.
  void MouseButton(int button, bool down, vec2 pixel);
  void MouseMove(vec2 pixel);
  // Fingers by the platform's id; the first finger down acts as mouse button 0.
  void FingerDown(int64_t finger, vec2 pixel);
  void FingerMove(int64_t finger, vec2 pixel);
  void FingerUp(int64_t finger, vec2 pixel);
  // A key by its engine code (Input.h: letters and digits as characters, Key::Left, ...).
  void Key(int code, bool down);
  // Releases everything held (the window lost focus).
  void ReleaseAll();
  // End of the events, before World::Frame: the EventSystem gets the frame's pointer
  // presses for a screen of `screenSize` pixels; the keys drive the joysticks.
  void EndFrame(vec2 screenSize);

  // The keyboard's stick: arrows / WASD as axes in [-1, 1], diagonals of length 1.
  vec2 KeyboardAxes() const;

 private:
  World& world_;
  int64_t pointerFinger_ = -1;  // the finger acting as the mouse, or -1
  bool keysDroveSticks_ = false;
};

}  // namespace mp
