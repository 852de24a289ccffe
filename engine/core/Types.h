// The type registry: one table from type names to factories and named operations,
// for components and data assets. Level files name types by these names; UI buttons,
// scheduled calls and input scripts name operations as registered here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Component.h"

namespace mp {

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> createComponent;  // set for components
  std::function<std::unique_ptr<Asset>()> createAsset;          // set for data assets
  std::map<std::string, std::function<void(Object&)>, std::less<>> operations;
  // Fields holding lists of handlers ({"target": ..., "operation": ...}, UiCall.h): when a
  // scene is read, each operation must be one its target has.
  std::vector<std::string> handlerLists;
  std::type_index base = typeid(void);  // the registered base type whose operations it has

  // Runs operation `name` on `target`, its own or its base types'; false when none has it.
  bool Call(std::string_view name, Object& target) const;
  // True when this type or one of its registered bases has operation `name`.
  bool HasOperation(std::string_view name) const;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}
  TypeBuilder& Operation(std::string name, void (T::*method)()) {
    info_.operations[std::move(name)] = [method](Object& o) { (static_cast<T&>(o).*method)(); };
    return *this;
  }
  TypeBuilder& Operation(std::string name, std::function<void(T&)> fn) {
    info_.operations[std::move(name)] = [fn](Object& o) { fn(static_cast<T&>(o)); };
    return *this;
  }
  // Names a field of T that holds a list of handlers (see TypeInfo::handlerLists).
  TypeBuilder& Handlers(std::string field) {
    info_.handlerLists.push_back(std::move(field));
    return *this;
  }
  // Names the registered base type: its operations are this type's too.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
    info_.base = typeid(B);
    return *this;
  }
  TypeInfo& info() { return info_; }

 private:
  TypeInfo& info_;
};

class TypeRegistry {
 public:
  template <class T>
  TypeBuilder<T> Add(std::string name) {
    TypeInfo& info = Insert(std::move(name), typeid(T));
    if constexpr (std::is_base_of_v<Component, T>)
      info.createComponent = [] { return std::make_unique<T>(); };
    else
      info.createAsset = [] { return std::make_unique<T>(); };
    return TypeBuilder<T>(info);
  }
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  std::vector<const TypeInfo*> All() const;

 private:
  TypeInfo& Insert(std::string name, std::type_index type);
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// The process-wide registry.
TypeRegistry& Types();

}  // namespace mp
