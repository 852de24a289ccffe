#include "engine/ui/Button.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace mp {

void Button::VisitFields(FieldVisitor& v) {
  v("interactable", interactable);
  v("onClick", onClick);
}

bool Button::Click() {
  if (!CanBeClicked()) {
    ++refusedClicks;
    return false;
  }
  ++clickCount;
  // A handler may change the list (or destroy this button's object): run a copy.
  std::vector<UiCall> handlers = onClick;
  GameObject& owner = gameObject();
  for (const UiCall& call : handlers) RunUiCall(call, owner, "Button");
  return true;
}

}  // namespace mp
