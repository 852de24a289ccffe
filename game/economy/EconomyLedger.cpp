/*
 * Applies score credits, purchases and gas burn directly to the game manager's fields, so a ledger
 * keeps no state beyond its reference to that manager. Credits are tested for a finite result
 * before they are added, while spending and burning subtract first and then hold the total at
 * zero. Each change of the money is also written to the settings store, which the money label
 * reads back.
 */
#include "game/economy/EconomyLedger.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/store/Store.h"
#include "game/common/MoneyText.h"
#include "game/common/Numbers.h"
#include "game/common/StoreKeys.h"
#include "game/flow/scrGameManager.h"

namespace mp {

// Testing the sum as well as the amount also refuses two finite floats that overflow together, and
// any credit to a total that is already infinite or NaN.
bool EconomyLedger::IsFiniteCredit(float total, float amount, const char* what) const {
  if (std::isfinite(amount) && std::isfinite(total + amount)) return true;
  gm_.world().log.Write(fmt::format(
      "economy: refusing a {} credit of {} to {}: the result is not finite", what, amount, total));
  return false;
}

void EconomyLedger::AddPoints(float points) {
  if (IsFiniteCredit(gm_.currentPoint, points, "points")) gm_.currentPoint += points;
}

void EconomyLedger::CreditScore(float money) {
  // With 100 money and multipliers of 1, 2 and 3 the credit is 100 x 0.5 x 1 x 2 x 3 = 300.
  float credit = money * 0.5f * gm_.gainingMoneyMultiplier * gm_.moneyMultiplier *
                 float(gm_.gainingMoneyMultiplierBonus);
  // Both totals are tested before either changes, so a refused credit leaves the two in step and
  // the store unwritten.
  if (IsFiniteCredit(gm_.currentMoney, credit, "money") &&
      IsFiniteCredit(gm_.gainedMoney, credit, "money")) {
    gm_.currentMoney += credit;
    gm_.gainedMoney += credit;
    Settings().SetFloat(store_keys::kMoney, gm_.currentMoney);
  }
}

void EconomyLedger::Spend(float cost) {
  // The sign of the cost does not matter: -30 takes 30 away just as 30 does.
  gm_.currentMoney -= std::fabs(cost);
  // The negated comparison is also true for NaN, which a plain "less than 0" test would let
  // through to the store.
  if (!(gm_.currentMoney > 0)) gm_.currentMoney = 0;
  Settings().SetFloat(store_keys::kMoney, gm_.currentMoney);
}

EconomyLedger::GasLeft EconomyLedger::BurnGas(float seconds) {
  gm_.currentGas -= gm_.gasSpendingSpeed * seconds;
  if (gm_.currentGas <= 0) {
    gm_.currentGas = 0;
    return GasLeft::Empty;
  }
  // The limit itself counts as low: 2 gas burnt at speed 0.5 for 1 second leaves 1.5, which
  // returns Low.
  return gm_.currentGas <= 1.5f ? GasLeft::Low : GasLeft::Enough;
}

void EconomyLedger::Refill() {
  gm_.currentGas = gm_.maxFuelLevel;
}

std::string EconomyLedger::MoneyLabel() const {
  float stored = Settings().GetFloat(store_keys::kMoney, 0);
  // Exactly 1000 still takes the plain form below, which is cut from the manager's field and not
  // from the stored value.
  if (stored > 1000) return MoneyText(stored);
  return "$" + std::to_string(TruncateToInt(gm_.currentMoney));
}

std::string EconomyLedger::ColouredString(const std::string& text, vec4 colour) {
  // Channels outside 0..1 are held to a byte rather than wrapping.
  auto byte = [](float channel) { return std::clamp(TruncateToInt(channel * 255), 0, 255); };
  // Two hexadecimal digits per channel: 0.5 becomes 127.5, is cut to 127 and prints as 7F.
  return fmt::format("<color=#{:02X}{:02X}{:02X}>{}</color>", byte(colour.r), byte(colour.g),
                     byte(colour.b), text);
}

}  // namespace mp
