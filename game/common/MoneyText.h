// The two ways the game writes amounts: money on the HUD ("$2.50K", "$999") and prices on
// the upgrade buttons ("1.50K$", "62.5$"). Pure functions of a float; nothing is owned.
#pragma once

#include <string>

namespace mp {

// Above 1000: "$" + thousands with two decimals + "K", millions + "M", billions + "B" or
// trillions + "T", whichever keeps three whole digits at most ("$999.99K", "$1.00M"); past
// them "$1.23e15". Otherwise "$" + the whole part. Below -1000 the same with a leading "-".
// At most nine characters for any float.
std::string MoneyText(float amount);
// Above 1000: thousands with two decimals + "K$"; otherwise the shortest plain decimal + "$".
std::string CostText(float cost);

}  // namespace mp
