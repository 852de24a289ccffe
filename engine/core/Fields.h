// FieldVisitor: one declaration of a component's or data asset's editor fields serves
// loading, copying, validation, the inspector and dumps. A class lists its fields in
// `void VisitFields(FieldVisitor& v) override { v("speed", speed); v("target", target); }`.
// Supported: bool, int, float, std::string, vec2, vec3, vec4 (colours), enums (with an
// `EnumNames(E)` function found by lookup), Ref<T>, std::vector of any of these, and
// structs that have `void VisitFields(FieldVisitor&)`.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace mp {

class FieldVisitor;

// The folder of assets/ whose files a string field names (FieldVisitor::FileField).
enum class AssetFolder { Textures, Sounds };

// What a reference field accepts, for resolving and for messages.
struct RefKind {
  std::string_view typeName;
  bool (*accepts)(const Object*);
};
std::string DemangledName(const std::type_info& type);
template <class T>
const RefKind& RefKindOf() {
  static const std::string name = DemangledName(typeid(T));
  static const RefKind kind{name,
                            [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; }};
  return kind;
}

class ListAccess {
 public:
  virtual ~ListAccess() = default;
  virtual size_t Size() const = 0;
  virtual void Resize(size_t n) = 0;
  // Visits element i as an unnamed field.
  virtual void VisitElement(size_t i, FieldVisitor& v) = 0;
};

class StructAccess {
 public:
  virtual ~StructAccess() = default;
  virtual void Visit(FieldVisitor& v) = 0;
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  // An empty name means "the current element" inside a list.
  virtual void Field(std::string_view name, bool& v) = 0;
  virtual void Field(std::string_view name, int& v) = 0;
  virtual void Field(std::string_view name, float& v) = 0;
  virtual void Field(std::string_view name, std::string& v) = 0;
  virtual void Field(std::string_view name, vec2& v) = 0;
  virtual void Field(std::string_view name, vec3& v) = 0;
  virtual void Field(std::string_view name, vec4& v) = 0;
  virtual void RefField(std::string_view name, Handle& h, const RefKind& kind) = 0;
  virtual void EnumField(std::string_view name, int& v, std::span<const char* const> names) = 0;
  virtual void ListField(std::string_view name, ListAccess& list) = 0;
  virtual void StructField(std::string_view name, StructAccess& s) = 0;

  template <class T>
  void operator()(std::string_view name, T& v);

  // A string that names a file under assets/textures or assets/sounds ("ui/button_green",
  // "shredder"), or a list of them. Visitors that do not check files read a plain string.
  virtual void FileField(std::string_view name, std::string& v, AssetFolder) { Field(name, v); }
  void FileList(std::string_view name, std::vector<std::string>& v, AssetFolder folder);
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using type = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using type = T;
};

template <class T>
class VectorAccess final : public ListAccess {
 public:
  explicit VectorAccess(std::vector<T>& v) : v_(v) {}
  size_t Size() const override { return v_.size(); }
  void Resize(size_t n) override { v_.resize(n); }
  void VisitElement(size_t i, FieldVisitor& visitor) override { visitor("", v_[i]); }

 private:
  std::vector<T>& v_;
};

template <class T>
class StructRef final : public StructAccess {
 public:
  explicit StructRef(T& s) : s_(s) {}
  void Visit(FieldVisitor& v) override { s_.VisitFields(v); }

 private:
  T& s_;
};

class FileListAccess final : public ListAccess {
 public:
  FileListAccess(std::vector<std::string>& v, AssetFolder folder) : v_(v), folder_(folder) {}
  size_t Size() const override { return v_.size(); }
  void Resize(size_t n) override { v_.resize(n); }
  void VisitElement(size_t i, FieldVisitor& visitor) override {
    visitor.FileField("", v_[i], folder_);
  }

 private:
  std::vector<std::string>& v_;
  AssetFolder folder_;
};
}  // namespace detail

inline void FieldVisitor::FileList(std::string_view name, std::vector<std::string>& v,
                                   AssetFolder folder) {
  detail::FileListAccess access(v, folder);
  ListField(name, access);
}

template <class T>
void FieldVisitor::operator()(std::string_view name, T& v) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                std::is_same_v<T, std::string> || std::is_same_v<T, vec2> ||
                std::is_same_v<T, vec3> || std::is_same_v<T, vec4>) {
    Field(name, v);
  } else if constexpr (std::is_enum_v<T>) {
    int i = static_cast<int>(v);
    EnumField(name, i, EnumNames(v));
    v = static_cast<T>(i);
  } else if constexpr (detail::IsRef<T>::value) {
    RefField(name, v.handleRef(), RefKindOf<typename detail::IsRef<T>::type>());
  } else if constexpr (detail::IsVector<T>::value) {
    static_assert(!std::is_same_v<typename detail::IsVector<T>::type, bool>,
                  "use std::vector<int> for a list of switches");
    detail::VectorAccess<typename detail::IsVector<T>::type> access(v);
    ListField(name, access);
  } else {
    detail::StructRef<T> access(v);
    StructField(name, access);
  }
}

}  // namespace mp
