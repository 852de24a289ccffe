/*
 * Fills an object's fields from JSON through a visitor: the visited type names each field and the
 * reader looks it up at the current level. A stack of frames follows the nesting, with list
 * elements and structs pushed and popped around their visits, and gives both the place to look and
 * the path used in faults. References are queued with the address of their handle. Finish must
 * come after the visit, because only then is the set of declared names complete.
 */
#include "engine/data/FieldReader.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/data/JsonValues.h"

namespace mp::data {

FieldReader::FieldReader(Loader& loader, const json& fields, const Fault& where,
                         std::shared_ptr<Scope> scope, const Object* owner,
                         std::initializer_list<std::string_view> reserved)
    : loader_(loader), where_(where), scope_(std::move(scope)), owner_(owner), reserved_(reserved) {
  // The bottom frame stays for the reader's whole life; its empty path leaves top-level names
  // without a prefix.
  frames_.push_back(Frame{&fields, nullptr, "", {}});
}

// Looks in the innermost frame and records the name as declared even when the key is absent, so
// that UnknownKeys can list it among the valid fields.
const json* FieldReader::Take(std::string_view name) {
  Frame& f = frames_.back();
  if (name.empty()) {
    const json* e = f.element;
    // An element is handed out once, so a second unnamed read in the same visit gets null.
    f.element = nullptr;
    return e;
  }
  f.declared.emplace_back(name);
  if (!f.object || !f.object->is_object()) return nullptr;
  auto it = f.object->find(name);
  if (it == f.object->end()) return nullptr;
  // A key present at the top level replaces what a template set, so older references under it are
  // dropped here. Nested reads leave topField_ as it is, which ties their references to the outer
  // field.
  if (frames_.size() == 1) {
    topField_.assign(name);
    loader_.Overriding(owner_, topField_);
  }
  return &*it;
}

std::string FieldReader::PathOf(std::string_view name) const {
  const std::string& at = frames_.back().path;
  if (name.empty()) return at;
  return at.empty() ? std::string(name) : at + "." + std::string(name);
}

void FieldReader::Bad(const std::string& fieldPath, std::string text) {
  Fault f = where_;
  f.field = fieldPath;
  f.text = std::move(text);
  loader_.Add(std::move(f));
}

// Reads into a copy, so a failure halfway, such as [1, "x", 3], leaves the field's old value
// whole.
template <class T, class Read>
void FieldReader::Simple(std::string_view name, T& v, Read read) {
  const json* j = Take(name);
  if (!j) return;
  std::string error;
  T value = v;
  if (read(*j, value, error))
    v = value;
  else
    Bad(PathOf(name), error);
}

void FieldReader::Field(std::string_view name, bool& v) {
  Simple(name, v, ReadBool);
}
void FieldReader::Field(std::string_view name, int& v) {
  Simple(name, v, ReadInt);
}
void FieldReader::Field(std::string_view name, float& v) {
  Simple(name, v, ReadFloat);
}
void FieldReader::Field(std::string_view name, std::string& v) {
  Simple(name, v, ReadString);
}
void FieldReader::Field(std::string_view name, vec2& v) {
  Simple(name, v,
         [](const json& j, vec2& out, std::string& e) { return ReadVec(j, &out.x, 2, e); });
}
void FieldReader::Field(std::string_view name, vec3& v) {
  Simple(name, v,
         [](const json& j, vec3& out, std::string& e) { return ReadVec(j, &out.x, 3, e); });
}
void FieldReader::Field(std::string_view name, vec4& v) {
  Simple(name, v, ReadColour);
}

void FieldReader::FileField(std::string_view name, std::string& v, AssetFolder folder) {
  const json* j = Take(name);
  if (!j) return;
  std::string error;
  std::string value = v;
  if (!ReadString(*j, value, error)) {
    Bad(PathOf(name), error);
    return;
  }
  // The name is kept even if the file check below adds a fault.
  v = std::move(value);
  if (!loader_.CheckAssetFile(v, folder, error)) Bad(PathOf(name), error);
}

void FieldReader::RefField(std::string_view name, Handle& h, const RefKind& kind) {
  const json* j = Take(name);
  if (!j) return;
  if (j->is_null()) {
    h = {};
    return;
  }
  if (!j->is_string()) {
    Bad(PathOf(name),
        "expected a reference (\"@Path/To/Object\", \"asset:name\", \"template:name\" or "
        "null), got " +
            Show(*j));
    return;
  }
  // The handle stays empty until the Loader writes it through slot, so its owner must stay at the
  // same address until then.
  h = {};
  PendingRef r;
  r.slot = &h;
  r.text = j->get<std::string>();
  r.kind = &kind;
  r.scope = scope_;
  r.where = where_;
  r.where.field = PathOf(name);
  r.owner = owner_;
  r.topField = topField_;
  loader_.AddRef(std::move(r));
}

// Takes a name or its index: with the names Left and Right, "Right" and 1 both give 1, while 2, -1
// and 1.0 fall through to the fault.
void FieldReader::EnumField(std::string_view name, int& v, std::span<const char* const> names) {
  const json* j = Take(name);
  if (!j) return;
  if (j->is_string()) {
    const std::string& s = j->get_ref<const std::string&>();
    for (size_t i = 0; i < names.size(); ++i)
      if (s == names[i]) {
        v = int(i);
        return;
      }
  } else if (j->is_number_integer()) {
    int i = 0;
    std::string error;
    if (ReadInt(*j, i, error) && i >= 0 && size_t(i) < names.size()) {
      v = i;
      return;
    }
  }
  Bad(PathOf(name),
      fmt::format("expected one of {} (or an index 0..{}), got {}", fmt::join(names, ", "),
                  names.size() ? names.size() - 1 : 0, Show(*j)));
}

void FieldReader::ListField(std::string_view name, ListAccess& list) {
  const json* j = Take(name);
  if (!j) return;
  std::string path = PathOf(name);
  if (!j->is_array()) {
    Bad(path, "expected a list [ ... ], got " + Show(*j));
    return;
  }
  if (j->size() > kMaxListLength) {
    Bad(path, fmt::format("a list of {} elements is longer than the {} a list may hold", j->size(),
                          kMaxListLength));
    return;
  }
  // Sized once, before the first element is visited, because queued references keep addresses
  // inside the elements.
  list.Resize(j->size());
  for (size_t i = 0; i < j->size(); ++i) {
    frames_.push_back(Frame{nullptr, &(*j)[i], fmt::format("{}[{}]", path, i), {}});
    list.VisitElement(i, *this);
    frames_.pop_back();
  }
}

void FieldReader::StructField(std::string_view name, StructAccess& s) {
  const json* j = Take(name);
  if (!j) return;
  std::string path = PathOf(name);
  if (!j->is_object()) {
    Bad(path, "expected an object { ... }, got " + Show(*j));
    return;
  }
  frames_.push_back(Frame{j, nullptr, std::move(path), {}});
  s.Visit(*this);
  // Checked before the pop, while the frame still holds the names that the visit declared.
  UnknownKeys(frames_.back(), {});
  frames_.pop_back();
}

void FieldReader::UnknownKeys(const Frame& frame, std::initializer_list<std::string_view> skip) {
  if (!frame.object || !frame.object->is_object()) return;
  for (auto it = frame.object->begin(); it != frame.object->end(); ++it) {
    const std::string& key = it.key();
    if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
    if (std::find(frame.declared.begin(), frame.declared.end(), key) != frame.declared.end())
      continue;
    std::string path = frame.path.empty() ? key : frame.path + "." + key;
    if (frame.declared.empty())
      Bad(path, "no such field (this type declares none)");
    else
      Bad(path, fmt::format("no such field (fields: {})", fmt::join(frame.declared, ", ")));
  }
}

void FieldReader::Finish() {
  UnknownKeys(frames_.front(), reserved_);
}

}  // namespace mp::data
