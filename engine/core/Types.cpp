/*
 * Keeps one TypeInfo per registered name and finds it by name or by C++ type; operation lookups
 * climb from a type to its registered base through the same table.
 */
#include "engine/core/Types.h"

namespace mp {

bool TypeInfo::Call(std::string_view op, Object& target) const {
  // A short walk up the registered bases (a cycle cannot be built: Base<B> needs B a base).
  for (const TypeInfo* info = this; info; info = Types().Find(info->base)) {
    // The nearest type wins, so an operation registered on a derived type hides its base's of the
    // same name.
    auto it = info->operations.find(op);
    if (it == info->operations.end()) continue;
    it->second(target);
    return true;
  }
  return false;
}

bool TypeInfo::HasOperation(std::string_view op) const {
  for (const TypeInfo* info = this; info; info = Types().Find(info->base))
    if (info->operations.find(op) != info->operations.end()) return true;
  return false;
}

TypeInfo& TypeRegistry::Insert(std::string name, std::type_index type) {
  auto& slot = byName_[name];
  // A name added again reuses its TypeInfo, so pointers handed out earlier stay valid and its
  // operations remain.
  if (!slot) slot = std::make_unique<TypeInfo>();
  slot->name = std::move(name);
  slot->type = type;
  byType_[type] = slot.get();
  return *slot;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [name, info] : byName_) out.push_back(info.get());
  return out;
}

TypeRegistry& Types() {
  static TypeRegistry registry;
  return registry;
}

}  // namespace mp
