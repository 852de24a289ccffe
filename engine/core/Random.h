// Random: the one seedable generator of the game, owned by the World, so a headless run
// with a seed is repeatable.
#pragma once

#include <cstdint>
#include <random>

namespace mp {

class Random {
 public:
  void Seed(uint32_t seed) { engine_.seed(seed); }
  // A float in [lo, hi], both ends included.
  float Range(float lo, float hi);
  // An int in [lo, hi), the upper end excluded; lo when hi <= lo.
  int Range(int lo, int hi);
  float Value() { return Range(0.0f, 1.0f); }
  std::mt19937& engine() { return engine_; }

 private:
  std::mt19937 engine_{12345};
};

}  // namespace mp
