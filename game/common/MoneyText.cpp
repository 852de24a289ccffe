#include "game/common/MoneyText.h"

#include <cfloat>
#include <cmath>

#include <fmt/format.h>

#include "game/common/Numbers.h"

namespace mp {

std::string MoneyText(float amount) {
  if (std::isnan(amount)) return "$0";
  if (amount < -1000) return "-" + MoneyText(-amount);
  if (!(amount > 1000)) return "$" + std::to_string(TruncateToInt(amount));
  // Thousands, then millions, billions and trillions as the amount grows, so the label never
  // writes more than three whole digits; past that, the power of ten.
  double value = std::min(double(amount), double(FLT_MAX));
  static constexpr struct {
    double size;
    const char* suffix;
  } kUnits[] = {{1e3, "K"}, {1e6, "M"}, {1e9, "B"}, {1e12, "T"}};
  for (const auto& unit : kUnits) {
    std::string text = fmt::format("{:.2f}", value / unit.size);
    if (std::stod(text) < 1000) return "$" + text + unit.suffix;
  }
  std::string text = fmt::format("${:.2e}", value);  // "$1.23e+15" -> "$1.23e15"
  if (size_t plus = text.find("e+"); plus != std::string::npos) text.erase(plus + 1, 1);
  return text;
}

std::string CostText(float cost) {
  if (cost > 1000) return fmt::format("{:.2f}K$", cost / 1000);
  return PlainNumber(cost) + "$";
}

}  // namespace mp
