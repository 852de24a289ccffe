#include "game/common/Numbers.h"

#include <climits>
#include <cmath>

#include "engine/core/Portable.h"

namespace mp {
namespace {
// Floats at or beyond these bounds do not fit an int (2^31 is exact as a float).
constexpr float kIntLimit = 2147483648.0f;

int ClampedToInt(float whole) {
  if (std::isnan(whole)) return 0;
  if (whole >= kIntLimit) return INT_MAX;
  if (whole < -kIntLimit) return INT_MIN;
  return static_cast<int>(whole);
}
}  // namespace

int TruncateToInt(float value) {
  return ClampedToInt(std::trunc(value));
}

int RoundHalfEvenToInt(float value) {
  if (!std::isfinite(value)) return ClampedToInt(value);
  // nearbyint rounds in the current mode, which is round-to-nearest-even by default.
  return ClampedToInt(std::nearbyint(value));
}

std::string PlainNumber(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto [end, ec] = portable::ToCharsFixed(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  std::string text(buf, end);
  if (text == "-0") text = "0";
  return text;
}

int SaturatingAdd(int a, int b) {
  int out;
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? INT_MAX : INT_MIN;
  return out;
}

}  // namespace mp
