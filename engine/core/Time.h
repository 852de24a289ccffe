// Time: the frame clock, owned by the World. Seconds throughout.
#pragma once

namespace mp {

struct Time {
  float deltaTime = 0;           // this frame's time, capped at maximumDeltaTime
  float unscaledDeltaTime = 0;   // the host's frame time before scale and cap
  double time = 0;               // game time: the sum of deltaTime since the world began
  float fixedDeltaTime = 0.02f;  // the physics step; a scene setting
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1;   // the developer overlay's time scale; 0 pauses
  int frameCount = 0;    // frames run so far
  int targetFrameRate = -1;  // the host's frame-rate cap; -1 for none
  bool inFixedStep = false;  // true while the fixed steps run
};

}  // namespace mp
