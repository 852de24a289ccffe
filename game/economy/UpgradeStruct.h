// UpgradeStruct: one upgrade button of the HUD's shop lists, set in the level's canvas data.
// Stand-in: only the upgrade and its price label, which level start-up writes; the other
// button parts are added by the economy work.
#pragma once

#include "engine/core/Fields.h"
#include "engine/ui/Text.h"
#include "game/economy/soUpgrade.h"

namespace mp {

struct UpgradeStruct {
  Ref<soUpgrade> upgrade;   // the asset the button buys
  Ref<Text> costDisplayer;  // the price in the cost text format

  void VisitFields(FieldVisitor& v) {
    v("upgrade", upgrade);
    v("costDisplayer", costDisplayer);
  }
};

}  // namespace mp
