// Inside the data layer: the field visitor that fills a component or data asset from a JSON
// object. Absent fields keep their defaults; every wrong value and every key the type does
// not declare becomes a fault; references are handed to the Loader to resolve later.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/data/Loader.h"

namespace mp::data {

class FieldReader final : public FieldVisitor {
 public:
  FieldReader(Loader& loader, const json& fields, Fault where, std::shared_ptr<Scope> scope,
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
  const json* Take(std::string_view name, std::string& fieldPath);
  void Bad(const std::string& fieldPath, std::string text);
  void UnknownKeys(const Frame& frame, const std::set<std::string, std::less<>>& skip);
  template <class T, class Read>
  void Simple(std::string_view name, T& v, Read read);

  Loader& loader_;
  Fault where_;
  std::shared_ptr<Scope> scope_;
  const Object* owner_;
  std::set<std::string, std::less<>> reserved_;
  std::vector<Frame> frames_;
  std::string topField_;  // the top-level field being read
};

}  // namespace mp::data
