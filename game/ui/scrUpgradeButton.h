// scrUpgradeButton: sits on an upgrade button's object and carries the upgrade asset that
// the button's click hands to the HUD (a click handler names an operation without
// arguments). Bind the button's onClick to "GetUpgradeFromButton" (in-level list) or
// "GetPermaUpgradeFromButton" (permanent list) on this object. Owned by its GameObject.
#pragma once

#include "engine/core/core.h"
#include "game/economy/soUpgrade.h"

namespace mp {

class scrUpgradeButton : public Behaviour {
 public:
  Ref<soUpgrade> upgrade;  // the asset this button buys

  void VisitFields(FieldVisitor& v) override { v("upgrade", upgrade); }

  // Forward to the HUD's handlers of the same name, with `upgrade` as the argument.
  void GetUpgradeFromButton();
  void GetPermaUpgradeFromButton();
};

}  // namespace mp
