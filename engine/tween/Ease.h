// Easing curves: the shape of a tween's progress over its duration. Stateless; game code
// and benchmarks call Ease() directly. Every curve maps 0 to exactly 0 and 1 to exactly 1;
// Back and Elastic overshoot in between.
#pragma once

#include <span>

#include <cstdint>
#include <string_view>

namespace mp {

// clang-format off
enum class EaseType : uint8_t {
  Linear,
  InSine,    OutSine,    InOutSine,
  InQuad,    OutQuad,    InOutQuad,
  InCubic,   OutCubic,   InOutCubic,
  InQuart,   OutQuart,   InOutQuart,
  InQuint,   OutQuint,   InOutQuint,
  InExpo,    OutExpo,    InOutExpo,
  InCirc,    OutCirc,    InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack,    OutBack,    InOutBack,
  InBounce,  OutBounce,  InOutBounce,
};
// clang-format on

inline constexpr int kEaseTypeCount = int(EaseType::InOutBounce) + 1;

// The eased progress for linear progress t (clamped to [0, 1]).
float Ease(EaseType type, float t);

// The ease's name as level files write it: "Linear", "OutQuad", "InOutBounce", ...
std::string_view EaseName(EaseType type);
// Parses an ease name as written by EaseName; false when it names no ease.
bool ParseEase(std::string_view name, EaseType& out);
// The names of every ease in order, so EaseType fields can go through the field visitor.
std::span<const char* const> EnumNames(EaseType);

}  // namespace mp
