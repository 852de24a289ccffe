// ResolutionScale: picks the share of the screen's resolution the 3D is drawn at, from the
// measured time of each frame, the way mobile engines hold their frame rate on a weak
// renderer: down at once when a frame runs over the budget (to what should fit, as the
// cost goes with the pixel count), back up a step at a time after a run of frames well
// under it. The interface is always drawn at full resolution. Plain arithmetic, no GL;
// owned by the Renderer.
#pragma once

namespace mp::render {

class ResolutionScale {
 public:
  static constexpr float kMinScale = 0.5f;
  static constexpr float kStep = 1.0f / 16;  // scales are whole sixteenths
  // Milliseconds a frame should take: half the 16.7 ms of a 60 Hz frame, so that the frames
  // that cost more (a shadow map redrawn, a burst of effects, another program on the
  // cores) still fit, and the renderer leaves the processor to the rest of the game.
  float budgetMs = 7.5f;
  // Frames under `upBelow` x budget in a row before the scale goes up a step.
  int upAfterFrames = 45;
  float upBelow = 0.7f;
  bool adaptive = true;  // false: always `fixedScale`
  float fixedScale = 1;

  float scale() const { return adaptive ? scale_ : fixedScale; }
  // The time the last frame took to draw, milliseconds (waits for the display excluded).
  // `whole` false: the frame drew only part of the 3D, or none (a kept or patched picture):
  // over the budget it lowers the scale all the same, under it it says nothing of what a
  // whole frame would cost, so it neither counts toward going up nor breaks a run.
  void Report(float frameMs, bool whole = true);
  void Reset() { *this = ResolutionScale{}; }

 private:
  float scale_ = 1;
  int goodFrames_ = 0;
  int settleFrames_ = 0;  // frames to wait after a change before it is judged again
};

}  // namespace mp::render
