// Inside the data layer: the field visitor that fills a component or data asset from a JSON
// object. Absent fields keep their defaults; every wrong value and every key the type does
// not declare becomes a fault; references are handed to the Loader to resolve later.
#pragma once

#include <string>
#include <vector>

#include "engine/data/Loader.h"

namespace mp::data {

class FieldReader final : public FieldVisitor {
 public:
  // `where` and the `reserved` names must outlive the reader.
  FieldReader(Loader& loader, const json& fields, const Fault& where, std::shared_ptr<Scope> scope,
              const Object* owner, std::initializer_list<std::string_view> reserved);

  void Field(std::string_view name, bool& v) override;
  void Field(std::string_view name, int& v) override;
  void Field(std::string_view name, float& v) override;
  void Field(std::string_view name, std::string& v) override;
  void Field(std::string_view name, vec2& v) override;
  void Field(std::string_view name, vec3& v) override;
  void Field(std::string_view name, vec4& v) override;
  void RefField(std::string_view name, Handle& h, const RefKind& kind) override;
  void EnumField(std::string_view name, int& v, std::span<const char* const> names) override;
  void ListField(std::string_view name, ListAccess& list) override;
  void StructField(std::string_view name, StructAccess& s) override;
  // Reads the name as a string; when checking, also the file it names.
  void FileField(std::string_view name, std::string& v, AssetFolder folder) override;

  // Faults for the keys at the top level that no field declared.
  void Finish();

 private:
  struct Frame {
    const json* object = nullptr;   // a struct level: fields by name
    const json* element = nullptr;  // a list element: the unnamed field
    std::string path;
    std::vector<std::string> declared;
  };
  // The value of field `name` at this level (the element itself for an empty name), or null.
  const json* Take(std::string_view name);
  // Its path for messages: "speed", "waypoints[2].wait".
  std::string PathOf(std::string_view name) const;
  void Bad(const std::string& fieldPath, std::string text);
  void UnknownKeys(const Frame& frame, std::initializer_list<std::string_view> skip);
  template <class T, class Read>
  void Simple(std::string_view name, T& v, Read read);

  Loader& loader_;
  const Fault& where_;
  std::shared_ptr<Scope> scope_;
  const Object* owner_;
  std::initializer_list<std::string_view> reserved_;
  std::vector<Frame> frames_;
  std::string topField_;  // the top-level field being read
};

}  // namespace mp::data
