// EconomyLedger: the arithmetic of a level's points, money and gas and the store writes that
// go with it ("Money" after every change of the money). It works on the game manager's fields
// (level files, probes and tests name them) and owns nothing; the manager makes one for each
// operation and shows the results (bars, labels, coins, the win and the loss).
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace mp {

class scrGameManager;

class EconomyLedger {
 public:
  explicit EconomyLedger(scrGameManager& gm) : gm_(gm) {}

  // True when `total` + `amount` (of points, money or gas) is a finite float; otherwise logs
  // that the credit is refused, and the caller leaves the total as it was.
  bool IsFiniteCredit(float total, float amount, const char* what) const;
  // A shredded or knocked item's score: its points, and its money times the multipliers
  // (0.5 x gainingMoneyMultiplier x moneyMultiplier x gainingMoneyMultiplierBonus).
  void AddPoints(float points);
  void CreditScore(float money);
  // Pays |cost|; the money never goes below 0.
  void Spend(float cost);

  enum class GasLeft { Enough, Low, Empty };
  // Burns gasSpendingSpeed x `seconds`; Low at 1.5 or less, Empty (held at 0) at none.
  GasLeft BurnGas(float seconds);
  void Refill();  // to maxFuelLevel

  // The HUD's money label: the stored money in the money text above 1000, else "$" + the
  // whole part of the current money.
  std::string MoneyLabel() const;
  // `text` in a colour tag "<color=#RRGGBB>text</color>", channels held to 0..255.
  static std::string ColouredString(const std::string& text, vec4 colour);

 private:
  scrGameManager& gm_;
};

}  // namespace mp
