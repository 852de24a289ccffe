// TweenSystem: the World's tween engine. Owns the game's TweenManager and advances it in
// the tween phase of every frame by the game's frame time; its warnings go to the World's
// log and its shakes draw from the World's Random, so a seeded headless run repeats.
#pragma once

#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace mp {

class TweenSystem final : public System {
 public:
  explicit TweenSystem(World& world);

  TweenManager& tweens() { return tweens_; }
  void OnTweenPhase(float dt) override { tweens_.Update(dt); }

 private:
  TweenManager tweens_;
};

// The current world's tweens (its TweenSystem must have been added).
TweenManager& Tweens();

}  // namespace mp
