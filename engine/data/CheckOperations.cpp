// The load-time check of handler lists (buttons' onClick, sliders' onValueChanged): each
// operation name must be registered for its target's type, so a misspelt handler is a fault
// of the level file rather than a log line when the button is pressed.
#include <fmt/format.h>

#include "engine/data/Loader.h"

namespace mp::data {
namespace {

const TypeInfo* InfoOf(const ComponentEntry& entry) {
  return entry.info ? entry.info : Types().Find(entry.type);
}

bool NodeHasOperation(const Node& node, std::string_view operation) {
  for (const ComponentEntry& entry : node.components)
    if (const TypeInfo* info = InfoOf(entry); info && info->HasOperation(operation)) return true;
  return false;
}

}  // namespace

void Loader::CheckOperations(const Node& node, const std::string& file) {
  for (const ComponentEntry& entry : node.components) {
    const TypeInfo* info = InfoOf(entry);
    if (!info || info->handlerLists.empty()) continue;
    for (const std::string& list : info->handlerLists) {
      std::optional<json> calls = ReadField(*entry.component, list);
      if (!calls || !calls->is_array()) continue;
      for (size_t i = 0; i < calls->size(); ++i) {
        std::string operation = (*calls)[i].value("operation", "");
        std::string field = fmt::format("{}[{}]", list, i);
        const PendingRef* ref = nullptr;
        for (const PendingRef& r : refs)
          if (r.owner == entry.component && r.where.field == field + ".target") ref = &r;
        bool found = true;
        if (!ref) {
          found = NodeHasOperation(node, operation);
        } else if (ref->target == PendingRef::Target::Component) {
          const TypeInfo* type = ref->component->typeInfo();
          found = type && type->HasOperation(operation);
        } else if (ref->target == PendingRef::Target::Object) {
          found = NodeHasOperation(*ref->node, operation);
        }  // a target that did not resolve is a fault of its own
        auto on = [&] {
          if (ref && ref->target == PendingRef::Target::Component)
            return fmt::format("{} ({})", ref->component->typeName(), ref->text);
          if (ref && ref->target == PendingRef::Target::Object)
            return fmt::format("any component of {}", ref->text);
          return fmt::format("its own object \"{}\"", node.path);
        };
        if (operation.empty())
          Add({file, node.path, "component " + entry.type, field + ".operation",
               "a handler needs an operation name"});
        else if (!found)
          Add({file, node.path, "component " + entry.type, field + ".operation",
               fmt::format("no operation \"{}\" on {}", operation, on())});
      }
    }
  }
  for (const auto& child : node.children) CheckOperations(*child, file);
}

}  // namespace mp::data
