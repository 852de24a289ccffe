/*
 * Builds the table of easing names from the engine's EaseName, once, at the first call.
 */
#include "game/flow/EaseNames.h"

#include <array>

namespace mp {

std::span<const char* const> EnumNames(EaseType) {
  static const auto names = [] {
    std::array<const char*, kEaseTypeCount> out{};
    // Only the pointers are kept, so the text that EaseName refers to must be null-terminated and
    // outlive the table.
    for (int i = 0; i < kEaseTypeCount; ++i) out[i] = EaseName(EaseType(i)).data();
    return out;
  }();
  return names;
}

}  // namespace mp
