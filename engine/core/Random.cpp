#include "engine/core/Random.h"

namespace mp {

float Random::Range(float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  // Draw on a closed grid so that both ends can come out.
  uint32_t r = engine_();
  double u = double(r) / double(std::mt19937::max());
  return float(lo + (hi - lo) * u);
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  std::uniform_int_distribution<int> d(lo, hi - 1);
  return d(engine_);
}

}  // namespace mp
