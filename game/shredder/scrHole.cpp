/*
 * Receives coins from scrMoney::OnUpdate, which finds the hole through currentHole and calls
 * GetMoney. OnStart sizes the slider to spawnRate, so it can show the raw count.
 */
#include "game/shredder/scrHole.h"

namespace mp {

void scrHole::OnCreate() {
  currentHole = this;
}

void scrHole::OnStart() {
  if (spawnRate < 1)
    LogLine("scrHole on " + gameObject().name + ": spawnRate " + std::to_string(spawnRate) +
            " is below 1; every coin spawns a bonus");
  if (!spawnObject) LogLine("scrHole on " + gameObject().name + ": spawnObject is not set");
  if (poolSlider) {
    poolSlider->SetMaxValue(float(spawnRate));
    poolSlider->SetValue(0);
  }
}

void scrHole::GetMoney() {
  ++count_;
  if (count_ >= spawnRate) {
    // Reset even when no bonus can spawn, so the slider keeps cycling: spawnRate 3 shows 1, 2,
    // then 0.
    count_ = 0;
    if (spawnObject) {
      vec3 at = specialSpawnPoint ? specialSpawnPoint->position() : transform().position();
      world().Instantiate(*spawnObject, at, quat(1, 0, 0, 0));
    }
  }
  if (poolSlider) poolSlider->SetValue(float(count_));
}

}  // namespace mp
