/*
 * Ties a tween manager to its World and finds the current one.
 */
#include "engine/tween/TweenSystem.h"

namespace mp {

TweenSystem::TweenSystem(World& world)
    : tweens_([&world](const std::string& line) { world.log.Write(line); }) {
  // Both lambdas hold a reference, so world must outlive tweens_.
  tweens_.SetRandom([&world](float lo, float hi) { return world.random.Range(lo, hi); });
}

TweenManager& Tweens() {
  return World::Current().GetSystem<TweenSystem>()->tweens();
}

}  // namespace mp
