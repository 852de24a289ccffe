/*
 * Lends the host's render step to the World for the driver's lifetime and runs frames in a fixed
 * order, so frame_ moves on only after the end-of-frame step has returned.
 */
#include "engine/FrameDriver.h"

#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"

namespace mp {

FrameDriver::FrameDriver(World& world, FrameSteps steps) : world_(world), steps_(std::move(steps)) {
  world_.renderStage = steps_.render;
}

FrameDriver::~FrameDriver() {
  world_.renderStage = nullptr;
}

bool FrameDriver::Step(float dt) {
  world_.input.BeginFrame();
  if (steps_.input && !steps_.input(frame_)) return false;
  if (steps_.pointerToUi) UiEvents(world_).ProcessInput(world_.input);
  world_.Frame(dt);
  if (steps_.endFrame) steps_.endFrame(frame_);
  ++frame_;
  return true;
}

}  // namespace mp
