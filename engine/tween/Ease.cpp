/*
 * Turns a tween's linear progress into eased progress with tweeny's easing functions, and converts
 * ease types to names and back. Ease settles the two ends itself and passes only progress strictly
 * between them to Curve. EaseName, ParseEase and EnumNames share one name table indexed by the
 * enum's number, so the table must keep the order of EaseType.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cstdint>  // before tweeny: its headers use fixed-width ints without including this

#include <tweeny/tweeny.h>

namespace mp {

namespace {

using E = tweeny::easing;

// Expects t strictly between 0 and 1, which Ease ensures. Each curve runs from 0 to 1, so its
// result is itself a progress fraction: InQuad at 0.5 gives 0.25. The switch has no default, so
// compilers that warn about unhandled enumerators can point out a new ease without a case.
float Curve(EaseType type, float t) {
  switch (type) {
    case EaseType::Linear:
      return E::linear.run(t, 0.0f, 1.0f);
    case EaseType::InSine:
      return E::sinusoidalIn.run(t, 0.0f, 1.0f);
    case EaseType::OutSine:
      return E::sinusoidalOut.run(t, 0.0f, 1.0f);
    case EaseType::InOutSine:
      return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
    case EaseType::InQuad:
      return E::quadraticIn.run(t, 0.0f, 1.0f);
    case EaseType::OutQuad:
      return E::quadraticOut.run(t, 0.0f, 1.0f);
    case EaseType::InOutQuad:
      return E::quadraticInOut.run(t, 0.0f, 1.0f);
    case EaseType::InCubic:
      return E::cubicIn.run(t, 0.0f, 1.0f);
    case EaseType::OutCubic:
      return E::cubicOut.run(t, 0.0f, 1.0f);
    case EaseType::InOutCubic:
      return E::cubicInOut.run(t, 0.0f, 1.0f);
    case EaseType::InQuart:
      return E::quarticIn.run(t, 0.0f, 1.0f);
    case EaseType::OutQuart:
      return E::quarticOut.run(t, 0.0f, 1.0f);
    case EaseType::InOutQuart:
      return E::quarticInOut.run(t, 0.0f, 1.0f);
    case EaseType::InQuint:
      return E::quinticIn.run(t, 0.0f, 1.0f);
    case EaseType::OutQuint:
      return E::quinticOut.run(t, 0.0f, 1.0f);
    case EaseType::InOutQuint:
      return E::quinticInOut.run(t, 0.0f, 1.0f);
    case EaseType::InExpo:
      return E::exponentialIn.run(t, 0.0f, 1.0f);
    case EaseType::OutExpo:
      return E::exponentialOut.run(t, 0.0f, 1.0f);
    case EaseType::InOutExpo:
      return E::exponentialInOut.run(t, 0.0f, 1.0f);
    case EaseType::InCirc:
      return E::circularIn.run(t, 0.0f, 1.0f);
    case EaseType::OutCirc:
      return E::circularOut.run(t, 0.0f, 1.0f);
    case EaseType::InOutCirc:
      return E::circularInOut.run(t, 0.0f, 1.0f);
    case EaseType::InElastic:
      return E::elasticIn.run(t, 0.0f, 1.0f);
    case EaseType::OutElastic:
      return E::elasticOut.run(t, 0.0f, 1.0f);
    case EaseType::InOutElastic:
      return E::elasticInOut.run(t, 0.0f, 1.0f);
    case EaseType::InBack:
      return E::backIn.run(t, 0.0f, 1.0f);
    case EaseType::OutBack:
      return E::backOut.run(t, 0.0f, 1.0f);
    case EaseType::InOutBack:
      return E::backInOut.run(t, 0.0f, 1.0f);
    case EaseType::InBounce:
      return E::bounceIn.run(t, 0.0f, 1.0f);
    case EaseType::OutBounce:
      return E::bounceOut.run(t, 0.0f, 1.0f);
    case EaseType::InOutBounce:
      return E::bounceInOut.run(t, 0.0f, 1.0f);
  }
  // Reached only by a value that is no enumerator, such as one cast from a bad number; it moves
  // linearly, in line with EaseName's fallback.
  return t;
}

// clang-format off
constexpr std::array<std::string_view, kEaseTypeCount> kNames = {
    "Linear",
    "InSine",    "OutSine",    "InOutSine",
    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",
    "InQuart",   "OutQuart",   "InOutQuart",
    "InQuint",   "OutQuint",   "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",
    "InCirc",    "OutCirc",    "InOutCirc",
    "InElastic", "OutElastic", "InOutElastic",
    "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce",
};
// clang-format on

}  // namespace

float Ease(EaseType type, float t) {
  // The ends are pinned here rather than trusted to each curve: the expo curves miss
  // both (2^-10 at 0), and a tween must land exactly on its start and end values.
  if (!(t > 0.0f)) return 0.0f;  // also catches NaN
  if (t >= 1.0f) return 1.0f;
  return Curve(type, t);
}

// The view points at a string literal, so it stays valid for the whole run. A number outside the
// enum reads as "Linear".
std::string_view EaseName(EaseType type) {
  int i = int(type);
  return i >= 0 && i < kEaseTypeCount ? kNames[i] : kNames[0];
}

// The match is exact, case included: "OutQuad" is found at index 5 and becomes EaseType(5), while
// "outquad" fails. On failure `out` keeps its old value.
bool ParseEase(std::string_view name, EaseType& out) {
  for (int i = 0; i < kEaseTypeCount; ++i) {
    if (kNames[i] == name) {
      out = EaseType(i);
      return true;
    }
  }
  return false;
}

}  // namespace mp

namespace mp {

// The argument's value is ignored; its type alone selects this overload. The array is static
// because the returned span only points into it.
std::span<const char* const> EnumNames(EaseType) {
  static const auto names = [] {
    std::array<const char*, kEaseTypeCount> out{};
    // data() serves as a C string here only because each name views a whole literal, with its
    // terminating null; a view of part of a string would run on.
    for (int i = 0; i < kEaseTypeCount; ++i) out[i] = EaseName(EaseType(i)).data();
    return out;
  }();
  return names;
}

}  // namespace mp
