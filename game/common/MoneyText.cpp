#include "game/common/MoneyText.h"

#include <fmt/format.h>

#include "game/common/Numbers.h"

namespace mp {

std::string MoneyText(float amount) {
  if (amount > 1000) return fmt::format("${:.2f}K", amount / 1000);
  return "$" + std::to_string(TruncateToInt(amount));
}

std::string CostText(float cost) {
  if (cost > 1000) return fmt::format("{:.2f}K$", cost / 1000);
  return PlainNumber(cost) + "$";
}

}  // namespace mp
