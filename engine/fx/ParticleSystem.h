// ParticleSystem: a burst of particles. Play() emits burstCount particles and the system
// plays for `duration` seconds of game time (advanced by the FxSystem in the tween phase);
// hiding its object stops it. The renderer draws the burst later; here it is counted.
// Owned by its GameObject.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mp {

class ParticleSystem final : public Component {
 public:
  int burstCount = 10;      // particles per Play
  float duration = 1;       // seconds
  vec4 color{1};            // RGBA 0..1
  float startSize = 0.18f;  // metres across at the burst's start; shrinks to 40% by its end
  float startSpeed = 1;     // scales the particles' launch speed (1: 1.5 to 3.5 m/s)

  void VisitFields(FieldVisitor& v) override;

  // Restarts the burst; refused (counted in refusedPlays) on an inactive system.
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Seconds since the last Play.
  float time() const { return time_; }
  void Advance(float dt);

  int playCount = 0;
  int stopCount = 0;
  int refusedPlays = 0;
  int emitted = 0;  // particles emitted by every Play so far

  void OnCreate() override;
  void OnDisable() override { playing_ = false; }

 private:
  bool playing_ = false;
  float time_ = 0;
};

}  // namespace mp
