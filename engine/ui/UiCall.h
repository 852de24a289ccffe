// UiCall: one handler of a button click or a slider change, as level files write it: a
// target (an object or one of its components) and an operation name from the type
// registry. On an object, the first component whose type has the operation runs it; an
// empty target means the control's own object.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Ref.h"

namespace mp {

class FieldVisitor;
class GameObject;

struct UiCall {
  Ref<Object> target;  // a GameObject or a Component
  std::string operation;

  void VisitFields(FieldVisitor& v);
};

// Runs `call` for a control on `owner`. Logs a line naming the control, the target and the
// operation and returns false when the target is gone or has no such operation.
bool RunUiCall(const UiCall& call, GameObject& owner, std::string_view control);

// "Canvas/Panel/Play": the object's path from its root, for messages.
std::string ObjectPath(const GameObject& object);

}  // namespace mp
