// RewardTypeEnum: the game-over screen's pending rewarded offer, held by the game manager.
// Its names appear in log lines ("NULL", "FillTank", "GetTriple", ...).
#pragma once

#include <span>
#include <string_view>

namespace mp {

enum class RewardTypeEnum {
  Null = 0,  // no offer; written "NULL"
  FillTank = 1,
  GetTriple = 2,
  Upgrade = 3,
  PermaUpgrade = 4,
};
std::span<const char* const> EnumNames(RewardTypeEnum);
std::string_view RewardTypeName(RewardTypeEnum type);

}  // namespace mp
