// The shared test world: an Engine with an in-memory store, no window, the silent
// backends, and a fixed frame time. Frames run through the hosts' FrameDriver (nothing drawn,
// the pointer left to the test); Step(seconds) runs whole frames; the log is captured.
#pragma once

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/FrameDriver.h"
#include "engine/core/core.h"

namespace mp::test {

class TestWorld {
 public:
  explicit TestWorld(float frameTime = 1.0f / 60.0f, std::string assetsDir = "")
      : engine_(EngineOptions{std::move(assetsDir), ":memory:", 12345}),
        driver_(engine_.world(), TestSteps()),
        dt_(frameTime) {}

  World& world() { return engine_.world(); }
  Engine& engine() { return engine_; }
  Log& log() { return world().log; }
  float dt() const { return dt_; }

  void Frame() { driver_.Step(dt_); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Whole frames covering `seconds` of game time.
  void Step(float seconds) { Frames(int(std::lround(seconds / dt_))); }

 private:
  static FrameSteps TestSteps() {
    FrameSteps steps;
    steps.pointerToUi = false;  // tests press and drag the interface themselves
    return steps;
  }

  Engine engine_;
  FrameDriver driver_;
  float dt_;
};

}  // namespace mp::test
