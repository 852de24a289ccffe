// Button: a pressable rectangle whose click runs a list of handlers bound by operation
// name (see UiCall.h). Clicks come from the EventSystem (a tap released inside it) or from
// scripts; a button that is not interactable, or not active, refuses them. Owned by its
// GameObject; it records its clicks for tests and dumps.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UiCall.h"

namespace mp {

class Button final : public Component {
 public:
  bool interactable = true;
  std::vector<UiCall> onClick;

  void VisitFields(FieldVisitor& v) override;

  // Runs every handler in order; false (and nothing runs) when the button is not
  // interactable or not active and enabled.
  bool Click();
  // Whether a tap could reach this button now.
  bool CanBeClicked() const { return interactable && isActiveAndEnabled(); }

  int clickCount = 0;     // clicks that ran the handlers
  int refusedClicks = 0;  // clicks refused (not interactable or not active)
  int pressCount = 0;     // pointer presses that landed on it (EventSystem)
};

}  // namespace mp
