#include "game/common/RewardTypeEnum.h"

namespace mp {

std::span<const char* const> EnumNames(RewardTypeEnum) {
  static constexpr const char* names[] = {"NULL", "FillTank", "GetTriple", "Upgrade",
                                          "PermaUpgrade"};
  return names;
}

std::string_view RewardTypeName(RewardTypeEnum type) {
  auto names = EnumNames(type);
  size_t i = size_t(type);
  return i < names.size() ? names[i] : "NULL";
}

}  // namespace mp
