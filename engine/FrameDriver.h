// FrameDriver: runs the engine's frames for a host, one call per frame, so that a host whose
// loop belongs to someone else (a browser's animation frame) drives the game the same way as
// a window's loop, a headless run, the test world and the benchmarks do. A frame:
//   1 input: the World's went-down marks cleared, then the host's input step (platform
//     events, input scripts, bots), then the pointer to the EventSystem;
//   2 World::Frame, the host's drawing at its render stage (after OnLateUpdate, before the
//     end-of-frame sequences and destruction; see Component.h);
//   3 the host's end-of-frame step (screenshots, buffer swap, bots reading the outcome).
// The driver holds the World's render stage while it lives; it owns nothing of the World.
#pragma once

#include <functional>

namespace mp {

class World;

struct FrameSteps {
  // Fills the World's input for frame `frame`; false when the host is closing (no frame runs).
  std::function<bool(int frame)> input;
  // Draws the frame at the World's render stage.
  std::function<void()> render;
  // After World::Frame has returned.
  std::function<void(int frame)> endFrame;
  // The frame's pointer goes to the EventSystem (hosts whose HostInput does it say false).
  bool pointerToUi = true;
};

class FrameDriver {
 public:
  FrameDriver(World& world, FrameSteps steps);
  ~FrameDriver();
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  // Runs one frame of `dt` seconds; false when the input step refused it.
  bool Step(float dt);
  // Frames run so far (the number of the next one).
  int frame() const { return frame_; }

 private:
  World& world_;
  FrameSteps steps_;
  int frame_ = 0;
};

}  // namespace mp
