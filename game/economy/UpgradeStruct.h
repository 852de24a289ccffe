// UpgradeStruct: one upgrade button of the HUD's shop lists, set in the level's canvas data.
// The parent of costDisplayer is the button's image holder, whose scale and tint show
// whether the upgrade can be bought now. The HUD owns the list; the asset is shared.
#pragma once

#include "engine/core/Fields.h"
#include "engine/ui/Text.h"
#include "game/economy/soUpgrade.h"

namespace mp {

struct UpgradeStruct {
  Ref<soUpgrade> upgrade;       // the asset the button buys
  Ref<Text> costDisplayer;      // the price in the cost text format, or "MAX"
  Ref<GameObject> adDisplayer;  // the advertisement icon; hidden at every refresh
  Ref<Text> adCostDisplayer;    // the advertisement price; nothing writes it
  Ref<Text> levelDisplayer;     // levels bought, in decimal digits

  UpgradeStruct() = default;
  UpgradeStruct(Ref<soUpgrade> _upgrade, Ref<Text> _cost, Ref<GameObject> _ad = {},
                Ref<Text> _adCost = {}, Ref<Text> _level = {})
      : upgrade(_upgrade),
        costDisplayer(_cost),
        adDisplayer(_ad),
        adCostDisplayer(_adCost),
        levelDisplayer(_level) {}

  void VisitFields(FieldVisitor& v) {
    v("upgrade", upgrade);
    v("costDisplayer", costDisplayer);
    v("adDisplayer", adDisplayer);
    v("adCostDisplayer", adCostDisplayer);
    v("levelDisplayer", levelDisplayer);
  }
};

}  // namespace mp
