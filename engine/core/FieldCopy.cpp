/*
 * Copies fields by position, not by name. A Recorder visits the source and stores its values in a
 * flat list; a Player then visits the target and takes them in the same order. Both visits must
 * therefore run through the same sequence of fields, which is why the two components have to be of
 * one type.
 */
#include "engine/core/FieldCopy.h"

#include <variant>

#include "engine/core/Component.h"

namespace mp {
namespace {

using Value = std::variant<bool, int, float, std::string, vec2, vec3, vec4, Handle, size_t>;

// Reads every field in visiting order.
class Recorder final : public FieldVisitor {
 public:
  std::vector<Value> values;
  void Field(std::string_view, bool& v) override { values.emplace_back(v); }
  void Field(std::string_view, int& v) override { values.emplace_back(v); }
  void Field(std::string_view, float& v) override { values.emplace_back(v); }
  void Field(std::string_view, std::string& v) override { values.emplace_back(v); }
  void Field(std::string_view, vec2& v) override { values.emplace_back(v); }
  void Field(std::string_view, vec3& v) override { values.emplace_back(v); }
  void Field(std::string_view, vec4& v) override { values.emplace_back(v); }
  void RefField(std::string_view, Handle& h, const RefKind&) override { values.emplace_back(h); }
  void EnumField(std::string_view, int& v, std::span<const char* const>) override {
    values.emplace_back(v);
  }
  void ListField(std::string_view, ListAccess& list) override {
    // The size goes in ahead of the elements, because the Player must resize its list before
    // visiting them: {3, 5} is recorded as 2, 3, 5.
    values.emplace_back(list.Size());
    for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, *this);
  }
  void StructField(std::string_view, StructAccess& s) override { s.Visit(*this); }
};

// Writes the recorded values back in the same order.
class Player final : public FieldVisitor {
 public:
  Player(const std::vector<Value>& v, const std::unordered_map<Handle, Handle>& remap)
      : values_(v), remap_(remap) {}
  void Field(std::string_view, bool& v) override { Take(v); }
  void Field(std::string_view, int& v) override { Take(v); }
  void Field(std::string_view, float& v) override { Take(v); }
  void Field(std::string_view, std::string& v) override { Take(v); }
  void Field(std::string_view, vec2& v) override { Take(v); }
  void Field(std::string_view, vec3& v) override { Take(v); }
  void Field(std::string_view, vec4& v) override { Take(v); }
  void RefField(std::string_view, Handle& h, const RefKind&) override {
    Take(h);
    // A handle found in the map is redirected to its copy; one that is not there keeps pointing at
    // the object the source refers to.
    if (auto it = remap_.find(h); it != remap_.end()) h = it->second;
  }
  void EnumField(std::string_view, int& v, std::span<const char* const>) override { Take(v); }
  void ListField(std::string_view, ListAccess& list) override {
    // Stays 0 when no size was recorded at this place, which empties the list.
    size_t n = 0;
    Take(n);
    list.Resize(n);
    for (size_t i = 0; i < n; ++i) list.VisitElement(i, *this);
  }
  void StructField(std::string_view, StructAccess& s) override { s.Visit(*this); }

 private:
  // Leaves `out` alone when the values have run out or the recorded type differs, but still moves
  // on, so one mismatch does not shift the fields after it.
  template <class T>
  void Take(T& out) {
    if (next_ < values_.size())
      if (const T* v = std::get_if<T>(&values_[next_])) out = *v;
    ++next_;
  }
  // Held by reference: the recorded values and the map must outlive the Player, as they do in
  // CopyFields.
  const std::vector<Value>& values_;
  const std::unordered_map<Handle, Handle>& remap_;
  size_t next_ = 0;
};

}  // namespace

void CopyFields(Component& from, Component& to, const std::unordered_map<Handle, Handle>& remap) {
  Recorder rec;
  // VisitFields hands out mutable references, so `from` cannot be const although recording leaves
  // its values as they were.
  from.VisitFields(rec);
  Player play(rec.values, remap);
  to.VisitFields(play);
}

}  // namespace mp
