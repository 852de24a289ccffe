// Input: the state the host samples at the start of each frame (phase 1), read by
// behaviours during the frame. Touch counts as mouse button 0. Owned by the World.
#pragma once

#include <set>
#include <vector>

#include "engine/core/Math.h"

namespace mp {

// Key codes: lower-case letters and digits as their characters; the rest below.
enum class Key : int {
  Space = ' ',
  E = 'e',
  Escape = 27,
  Return = 13,
  Left = 1000,
  Right,
  Up,
  Down,
  F1,
};

struct Touch {
  int id = 0;
  vec2 position{0};
  int phase = 0;  // 0 began, 1 moved, 2 stationary, 3 ended
};

struct Input {
  std::set<int> keysDown;  // went down this frame
  std::set<int> keysHeld;  // held now
  bool mouseDown[3] = {false, false, false};  // went down this frame
  bool mouseHeld[3] = {false, false, false};
  bool mouseUp[3] = {false, false, false};  // went up this frame
  vec2 pointer{0};  // pixels from the window's top left
  std::vector<Touch> touches;

  bool GetKeyDown(Key k) const { return keysDown.count(int(k)) > 0; }
  bool GetKeyDown(char c) const { return keysDown.count(int(c)) > 0; }
  bool GetKey(Key k) const { return keysHeld.count(int(k)) > 0; }
  bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseDown[b]; }
  bool GetMouseButton(int b) const { return b >= 0 && b < 3 && mouseHeld[b]; }
  bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseUp[b]; }

  // Host side: clears the went-down and went-up marks before sampling a new frame.
  void BeginFrame() {
    keysDown.clear();
    for (int i = 0; i < 3; ++i) mouseDown[i] = mouseUp[i] = false;
  }
  void PressKey(int k) {
    keysDown.insert(k);
    keysHeld.insert(k);
  }
  void ReleaseKey(int k) { keysHeld.erase(k); }
  void PressMouse(int b) {
    if (b < 0 || b >= 3) return;
    mouseDown[b] = mouseHeld[b] = true;
  }
  void ReleaseMouse(int b) {
    if (b < 0 || b >= 3) return;
    mouseHeld[b] = false;
    mouseUp[b] = true;
  }
};

}  // namespace mp
