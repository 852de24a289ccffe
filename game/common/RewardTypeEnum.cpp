/*
 * Holds the log names of the reward types in enum order, which the static_assert cannot check.
 */
#include "game/common/RewardTypeEnum.h"

#include <iterator>

namespace mp {

std::span<const char* const> EnumNames(RewardTypeEnum) {
  static constexpr const char* names[] = {"NULL", "FillTank", "GetTriple", "Upgrade",
                                          "PermaUpgrade"};
  static_assert(std::size(names) == size_t(RewardTypeEnum::PermaUpgrade) + 1,
                "one name for each RewardTypeEnum");
  return names;
}

// A value outside the table reads as "NULL"; a negative one becomes a huge size_t and fails the
// same test.
std::string_view RewardTypeName(RewardTypeEnum type) {
  auto names = EnumNames(type);
  size_t i = size_t(type);
  return i < names.size() ? names[i] : "NULL";
}

}  // namespace mp
