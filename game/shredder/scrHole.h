// scrHole: the money hole. Counts expired coins on a slider and, every `spawnRate` coins,
// places one copy of a bonus object. Placed in the level; publishes itself as the static
// `currentHole` when created (the last one created wins). Cosmetic only.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/Slider.h"

namespace mp {

class scrHole : public Behaviour {
 public:
  inline static Ref<scrHole> currentHole;

  int spawnRate = 1;            // coins per bonus spawn
  Ref<GameObject> spawnObject;  // template copied when the count fills
  Ref<Slider> poolSlider;       // shows the count toward the next spawn (may be empty)
  Ref<Transform> specialSpawnPoint;

  void VisitFields(FieldVisitor& v) override {
    v("spawnRate", spawnRate);
    v("spawnObject", spawnObject);
    v("poolSlider", poolSlider);
    v("specialSpawnPoint", specialSpawnPoint);
    v("count", count_);  // running: coins counted toward the next spawn (read by dumps)
  }

  void OnCreate() override;
  void OnStart() override;
  // Counts one coin; spawns the bonus copy when the count reaches `spawnRate`.
  void GetMoney();
  int count() const { return count_; }

 private:
  int count_ = 0;  // mirrors the slider's value, which the slider may clamp
};

}  // namespace mp
