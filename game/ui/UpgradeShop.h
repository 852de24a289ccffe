// UpgradeShop: the HUD's upgrade shop: the refresh of every button of both lists (price or
// "MAX", level, size and tint), the level's choice of in-level cards, and the press with its
// grow animation and the busy flag that keeps a second press (and the refreshes) out until
// the purchase has run. It works on the HUD's lists and the game manager's shop fields and
// owns nothing; the manager makes one for each operation it forwards.
#pragma once

namespace mp {

class scrGameManager;
class soUpgrade;

class UpgradeShop {
 public:
  explicit UpgradeShop(scrGameManager& gm) : gm_(gm) {}

  void Refresh();        // every button of both lists; nothing while a press is busy
  void ShowShopCards();  // the cards named in shopCards (all when it is empty)
  // Buys `upgrade` if it is for sale and affordable; `withClick` plays the interface click.
  void Press(soUpgrade* upgrade, bool withClick);

 private:
  scrGameManager& gm_;
};

}  // namespace mp
