/*
 * Runs the handlers that interface controls carry, finding each operation by name through the type
 * information of the target component. RunUiCall picks the target, tries the operation on it and
 * logs a line for each way this can fail. A component target is asked alone, while an object
 * target has its components searched in order.
 */
#include "engine/ui/UiCall.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Types.h"

namespace mp {
namespace {

bool CallOnObject(GameObject& object, std::string_view operation) {
  for (auto& c : object.components()) {
    if (c->isDestroyed()) continue;
    const TypeInfo* info = c->typeInfo();
    // The first component that accepts the operation ends the search, so a second one offering the
    // same name does not run.
    if (info && info->Call(operation, *c)) return true;
  }
  return false;
}

}  // namespace

void UiCall::VisitFields(FieldVisitor& v) {
  v("target", target);
  v("operation", operation);
}

std::string ObjectPath(const GameObject& object) {
  // Built from the object upwards, each parent put in front: "Play", then "Panel/Play", then
  // "Canvas/Panel/Play".
  std::string path = object.name;
  for (const Transform* t = object.transform().parent(); t; t = t->parent())
    path = t->gameObject().name + "/" + path;
  return path;
}

bool RunUiCall(const UiCall& call, GameObject& owner, std::string_view control) {
  std::string who = std::string(control) + " " + ObjectPath(owner);
  if (call.operation.empty()) {
    LogLine(who + ": a handler has no operation name");
    return false;
  }
  // The handle tells a target that was never set, which falls back to the owner, from one that was
  // set but no longer resolves, which must fail rather than run on the owner.
  Object* target = call.target.handle() ? call.target.get() : &owner;
  if (!target) {
    LogLine(who + ": the target of " + call.operation + " is gone");
    return false;
  }
  if (auto* component = dynamic_cast<Component*>(target)) {
    const TypeInfo* info = component->typeInfo();
    if (info && info->Call(call.operation, *component)) return true;
    LogLine(who + ": " + std::string(component->typeName()) + " has no operation " +
            call.operation);
    return false;
  }
  if (auto* object = dynamic_cast<GameObject*>(target)) {
    if (CallOnObject(*object, call.operation)) return true;
    LogLine(who + ": no component of " + ObjectPath(*object) + " has an operation " +
            call.operation);
    return false;
  }
  LogLine(who + ": the target of " + call.operation + " is not an object or component");
  return false;
}

}  // namespace mp
