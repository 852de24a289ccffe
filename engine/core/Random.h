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

// A hash of `x` to [0, 1), for spreads that must look random yet stay the same every frame
// and every run without drawing from the seeded generator (particles, confetti).
inline float Hash01(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return float(x & 0xFFFFFF) / float(0x1000000);
}

}  // namespace mp
