// Field dumps and probes: a component's or asset's fields as JSON through its one field
// declaration, and the `--dump` probes read from them.
#include <charconv>
#include <map>

#include <fmt/format.h>

#include "engine/data/JsonValues.h"
#include "engine/data/data.h"

namespace mp {

using data::json;

namespace {

// Builds the slash-separated path from the root down by putting each parent's name in front, as in
// "Canvas/Menu/Play".
std::string PathOf(const GameObject& g) {
  std::string path = g.name;
  for (const Transform* t = g.transform().parent(); t; t = t->parent())
    path = t->gameObject().name + "/" + path;
  return path;
}

// A reference as a level file writes it.
json RefText(Handle h) {
  // An empty or dead handle is written as JSON null.
  Object* o = Handles().Get(h);
  if (!o) return nullptr;
  if (auto* asset = dynamic_cast<Asset*>(o)) return "asset:" + asset->assetName;
  const GameObject* g = dynamic_cast<GameObject*>(o);
  // A reference to a component is written as the path of the object that owns it.
  if (!g)
    if (auto* c = dynamic_cast<Component*>(o)) g = &c->gameObject();
  if (!g) return "?";
  // Asked before the path, because a prototype is a GameObject too and would otherwise look like a
  // scene object.
  if (std::string name = Assets().TemplateName(*g); !name.empty()) return "template:" + name;
  return "@" + PathOf(*g);
}

// Builds JSON while an object visits its own fields. The stack holds the containers still open,
// with the result at the bottom. A list or struct pushes a new container, lets its content write
// into it, then pops it into the one below, so nesting can go to any depth.
class FieldDumper final : public FieldVisitor {
 public:
  // Moves the result out, so it may be called only once per dumper.
  json Result() { return std::move(stack_.front()); }

  void Field(std::string_view name, bool& v) override { Put(name, v); }
  void Field(std::string_view name, int& v) override { Put(name, v); }
  void Field(std::string_view name, float& v) override { Put(name, data::FloatJson(v)); }
  void Field(std::string_view name, std::string& v) override { Put(name, v); }
  // Reads the components through a pointer to x, which relies on them lying next to each other as
  // floats.
  void Field(std::string_view name, vec2& v) override { Put(name, Vec(&v.x, 2)); }
  void Field(std::string_view name, vec3& v) override { Put(name, Vec(&v.x, 3)); }
  void Field(std::string_view name, vec4& v) override { Put(name, Vec(&v.x, 4)); }
  void RefField(std::string_view name, Handle& h, const RefKind&) override {
    Put(name, RefText(h));
  }
  void EnumField(std::string_view name, int& v, std::span<const char* const> names) override {
    // A value without a name is written as its number, so a bad enum still shows: with three
    // names, 1 gives the second name and 5 gives 5.
    if (v >= 0 && size_t(v) < names.size())
      Put(name, names[size_t(v)]);
    else
      Put(name, v);
  }
  void ListField(std::string_view name, ListAccess& list) override {
    stack_.push_back(json::array());
    for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, *this);
    Pop(name);
  }
  void StructField(std::string_view name, StructAccess& s) override {
    stack_.push_back(json::object());
    s.Visit(*this);
    Pop(name);
  }

 private:
  static json Vec(const float* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(data::FloatJson(v[i]));
    return a;
  }
  void Put(std::string_view name, json value) {
    json& top = stack_.back();
    // List elements carry no name and are appended; named fields become keys.
    if (name.empty())
      top.push_back(std::move(value));
    else
      top[std::string(name)] = std::move(value);
  }
  void Pop(std::string_view name) {
    // The value has to leave the stack before Put, which writes into whatever is on top.
    json value = std::move(stack_.back());
    stack_.pop_back();
    Put(name, std::move(value));
  }
  std::vector<json> stack_{json::object()};
};

std::map<std::string, std::function<std::string()>, std::less<>>& StaticProbes() {
  // A function-local static is created on first use, so probes can be registered during static
  // initialization in any order. std::less<> allows lookup by string_view without making a string.
  static std::map<std::string, std::function<std::string()>, std::less<>> probes;
  return probes;
}

// Searches depth first, the object's own components before its children, and returns the first
// live one whose type name matches exactly. Inactive objects are searched too.
Component* FindComponentOfType(Transform& t, std::string_view type) {
  for (auto& c : t.gameObject().components())
    if (!c->isDestroyed() && c->typeName() == type) return c.get();
  for (Transform* child : t.children())
    if (Component* c = FindComponentOfType(*child, type)) return c;
  return nullptr;
}

json Vec3Json(vec3 v) {
  return json::array({data::FloatJson(v.x), data::FloatJson(v.y), data::FloatJson(v.z)});
}

// An unknown property gives nullopt, which ReadProbe turns into an error. Rotations are given as
// Euler angles, and "scale" is the local scale.
std::optional<json> ObjectProperty(const GameObject& g, std::string_view p) {
  const Transform& t = g.transform();
  if (p == "name") return g.name;
  if (p == "tag") return g.tag;
  if (p == "layer") return g.layer;
  if (p == "active") return g.activeSelf();
  if (p == "activeInHierarchy") return g.activeInHierarchy();
  if (p == "position") return Vec3Json(t.position());
  if (p == "localPosition") return Vec3Json(t.localPosition());
  if (p == "rotation") return Vec3Json(t.eulerAngles());
  if (p == "localRotation") return Vec3Json(t.localEulerAngles());
  if (p == "scale") return Vec3Json(t.localScale());
  if (p == "childCount") return t.childCount();
  return std::nullopt;
}

}  // namespace

json DumpFields(Component& component) {
  FieldDumper d;
  component.VisitFields(d);
  return d.Result();
}

json DumpFields(Asset& asset) {
  FieldDumper d;
  asset.VisitFields(d);
  return d.Result();
}

// Dumps all the fields and then follows the path through the JSON. For "items[2].name" it takes
// the key "items", then index 2, skips the dot and takes "name". An empty path gives the whole
// dump; a missing key, a bad index or a trailing dot gives nullopt.
std::optional<json> ReadField(Component& component, std::string_view path) {
  json value = DumpFields(component);
  const json* at = &value;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '.') ++i;
    if (i < path.size() && path[i] == '[') {
      size_t close = path.find(']', i);
      size_t index = 0;
      if (close == std::string_view::npos) return std::nullopt;
      auto [end, ec] = std::from_chars(path.data() + i + 1, path.data() + close, index);
      // The number must fill the brackets, so "[]", "[2x]" and "[-1]" are all refused.
      if (ec != std::errc() || end != path.data() + close) return std::nullopt;
      if (!at->is_array() || index >= at->size()) return std::nullopt;
      at = &(*at)[index];
      i = close + 1;
      continue;
    }
    size_t end = path.find_first_of(".[", i);
    std::string key(
        path.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
    if (key.empty() || !at->is_object()) return std::nullopt;
    auto it = at->find(key);
    if (it == at->end()) return std::nullopt;
    at = &*it;
    i = end == std::string_view::npos ? path.size() : end;
  }
  return *at;
}

std::string FormatValue(const json& value) {
  // Strings are quoted inside lists and objects but plain on their own: "a" prints as a, while a
  // list holding it prints as ["a"].
  auto inner = [](const json& v) { return v.is_string() ? v.dump() : FormatValue(v); };
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::string:
      return value.get<std::string>();
    case json::value_t::number_float:
      // Narrowing to float gives the short form back: 0.1f held as a double would otherwise print
      // as 0.10000000149011612.
      return fmt::format("{}", float(value.get<double>()));
    case json::value_t::array: {
      std::vector<std::string> parts;
      for (const json& e : value) parts.push_back(inner(e));
      return fmt::format("[{}]", fmt::join(parts, ", "));
    }
    case json::value_t::object: {
      std::vector<std::string> parts;
      for (auto it = value.begin(); it != value.end(); ++it)
        parts.push_back(fmt::format("{}: {}", it.key(), inner(it.value())));
      // Doubled braces are literal ones in fmt, so this prints the joined parts inside one pair.
      return fmt::format("{{{}}}", fmt::join(parts, ", "));
    }
    default:
      return value.dump();
  }
}

void RegisterStaticProbe(std::string name, std::function<std::string()> read) {
  // Registering a name again replaces the earlier probe.
  StaticProbes()[std::move(name)] = std::move(read);
}

// Tries a static probe by its full name first, then "@Path.property", then "Type.field". On
// failure it returns nullopt and sets `error`.
std::optional<std::string> ReadProbe(World& world, std::string_view probe, std::string& error) {
  if (auto it = StaticProbes().find(probe); it != StaticProbes().end()) return it->second();
  if (probe.starts_with("@")) {
    size_t lastSlash = probe.rfind('/');
    // The search starts at the last slash, so dots in parent names are kept:
    // "@Level.1/Door.position" splits into "Level.1/Door" and "position". In the object's own name
    // the first dot ends the path.
    size_t dot = probe.find('.', lastSlash == std::string_view::npos ? 1 : lastSlash);
    if (dot == std::string_view::npos) {
      error = "expected \"@Path/To/Object.property\"";
      return std::nullopt;
    }
    std::string_view path = probe.substr(1, dot - 1);
    GameObject* g = world.FindPath(path);
    if (!g) {
      error = fmt::format("no object \"{}\" in the scene", path);
      return std::nullopt;
    }
    if (auto v = ObjectProperty(*g, probe.substr(dot + 1))) return FormatValue(*v);
    error = fmt::format(
        "objects have no property \"{}\" (name, tag, layer, active, position, "
        "localPosition, rotation, localRotation, scale, childCount)",
        probe.substr(dot + 1));
    return std::nullopt;
  }
  size_t dot = probe.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == probe.size()) {
    error = "expected \"Type.field\", \"@Path.property\" or a static probe";
    return std::nullopt;
  }
  std::string_view type = probe.substr(0, dot);
  // Tested before the search, so a misspelt type gets a different error from a type that has no
  // instance in the scene.
  if (!Types().Find(type)) {
    error = fmt::format("no component type or static probe named \"{}\"", probe);
    return std::nullopt;
  }
  Component* found = nullptr;
  // Only the first match in root order is read, even when the scene holds several components of
  // the type.
  for (Transform* root : world.roots())
    if ((found = FindComponentOfType(*root, type))) break;
  if (!found) {
    error = fmt::format("no {} in the scene", type);
    return std::nullopt;
  }
  if (auto v = ReadField(*found, probe.substr(dot + 1))) return FormatValue(*v);
  error = fmt::format("{} has no field \"{}\"", type, probe.substr(dot + 1));
  return std::nullopt;
}

}  // namespace mp
