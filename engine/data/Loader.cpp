/*
 * Turns scene and template JSON into a tree of nodes and then into live objects, gathering faults
 * on the way instead of stopping at the first. Reading makes nodes and components and queues
 * references as text; CheckRefs finds what they name, Build makes the objects and WriteRefs fills
 * the handles. That order matters, since a reference may name an object read later and a node has
 * no live object before Build. A template is read from its document or, when building, copied from
 * a parsed form kept in the library; an instance's own keys are then laid over it.
 */
#include "engine/data/Loader.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/core/AssetFiles.h"
#include "engine/core/FieldCopy.h"
#include "engine/core/Layers.h"
#include "engine/data/FieldReader.h"
#include "engine/data/JsonValues.h"

namespace mp::data {
namespace {

// Deeper nesting than this is a fault, not a stack overflow.
constexpr int kMaxDepth = 64;

std::string JoinPath(const std::string& parent, const std::string& name) {
  // An empty parent marks a root, whose path is its bare name; "Crane" and "Hook" give
  // "Crane/Hook".
  return parent.empty() ? name : parent + "/" + name;
}

// A Ref<Object> (a button handler's target) names the object itself, as a Ref<GameObject> does.
bool IsObjectKind(const RefKind* k) {
  // Kinds are told apart by address, which needs RefKindOf to give one and the same object for a
  // type.
  return k == &RefKindOf<GameObject>() || k == &RefKindOf<Object>();
}
bool IsTransformKind(const RefKind* k) {
  return k == &RefKindOf<Transform>();
}

// "game::scrMagnet" reads as "scrMagnet" in messages.
std::string ShortName(std::string_view name) {
  size_t p = name.rfind("::");
  return std::string(p == std::string_view::npos ? name : name.substr(p + 2));
}

std::string TypeNameOf(const Object& o) {
  // Prefers the registered name, which is the one component lists use; an unregistered type falls
  // back to its C++ name without the namespace.
  if (const TypeInfo* info = Types().Find(typeid(o))) return info->name;
  return ShortName(DemangledName(typeid(o)));
}

// Empty parts are kept for the caller to refuse: "Crane//Hook" gives "Crane", "" and "Hook". The
// parts are views into path, so its text must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// The node at `path` ("Crane/Main/Magnet") in a file's scope, or null with `why` set.
Node* FindNode(const Scope& scope, std::string_view path, std::string& why) {
  // Empty parts are refused up front, so "", "Crane/" and "/Crane" are bad paths rather than
  // failed lookups.
  std::vector<std::string_view> parts = SplitPath(path);
  for (std::string_view p : parts)
    if (p.empty()) {
      why = fmt::format("bad object path \"@{}\"", path);
      return nullptr;
    }
  // One search serves both the roots, which are pairs, and the children, which are nodes, through
  // nameOf and nodeOf. It counts all matches instead of stopping at the first, because a name
  // shared by two siblings must be reported, not resolved to whichever comes first.
  auto pick = [&](auto begin, auto end, auto nameOf, auto nodeOf, std::string_view part,
                  const std::string& at) -> Node* {
    Node* found = nullptr;
    int count = 0;
    for (auto it = begin; it != end; ++it)
      if (nameOf(*it) == part) {
        if (!found) found = nodeOf(*it);
        ++count;
      }
    if (!found && at.empty())
      why = fmt::format("no object \"@{}\" (\"{}\" is not a root object of this file)", path, part);
    else if (!found)
      why = fmt::format("no object \"@{}\" (\"{}\" has no child \"{}\")", path, at, part);
    else if (count > 1)
      why = fmt::format("object path \"@{}\" is ambiguous: {} objects named \"{}\"{}", path, count,
                        part, at.empty() ? " at the top" : " under \"" + at + "\"");
    return count == 1 ? found : nullptr;
  };
  Node* cur = pick(
      scope.roots.begin(), scope.roots.end(), [](auto& e) -> const std::string& { return e.first; },
      [](auto& e) { return e.second; }, parts[0], "");
  std::string at(parts[0]);
  // Stops at the first part that fails, so why keeps that part's message. Meanwhile at holds the
  // path walked so far, for the "has no child" text.
  for (size_t i = 1; cur && i < parts.size(); ++i) {
    cur = pick(
        cur->children.begin(), cur->children.end(),
        [](auto& c) -> const std::string& { return c->name; }, [](auto& c) { return c.get(); },
        parts[i], at);
    at += "/" + std::string(parts[i]);
  }
  return cur;
}

}  // namespace

namespace {

// A message is one log line: control characters from a file's names and values are written
// as escapes ("\\n", "\\u0000").
std::string OneLine(std::string text) {
  std::string out;
  out.reserve(text.size());
  // Bytes are taken as unsigned, so those from 0x80 up fail the control test and UTF-8 text passes
  // unchanged.
  for (unsigned char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c < 0x20 || c == 0x7f)
      out += fmt::format("\\u{:04x}", c);
    else
      out += char(c);
  }
  return out;
}

}  // namespace

// Leaves out the empty pieces: file a.json, object Crane and field speed give a.json: object
// "Crane", field "speed": and then the text. OneLine runs last, because the names come from files
// as much as the values do.
std::string Fault::Message() const {
  std::vector<std::string> parts;
  if (!object.empty()) parts.push_back("object \"" + object + "\"");
  if (!part.empty()) parts.push_back(part);
  if (!field.empty()) parts.push_back("field \"" + field + "\"");
  if (parts.empty()) return OneLine(file + ": " + text);
  return OneLine(fmt::format("{}: {}: {}", file, fmt::join(parts, ", "), text));
}

bool Loader::CheckAssetFile(const std::string& name, AssetFolder folder,
                            std::string& problem) const {
  // Building skips this look at the disk, and an empty name means no file. The test for "no "
  // below is tied to the wording that FindAssetFile uses for a missing file. Callers should read
  // problem only after false, since an accepted missing file leaves its text there.
  if (mode_ != Mode::Check || name.empty()) return true;
  bool textures = folder == AssetFolder::Textures;
  std::string sub = textures ? "textures" : "sounds";
  // A missing file is no fault: it draws white or plays nothing, with a log line where used.
  return !FindAssetFile(lib_.canonicalRoot / sub, name, textures ? ".png" : ".wav", "assets/" + sub,
                        problem)
              .empty() ||
         problem.starts_with("no ");
}

void Loader::Add(Fault f) {
  // With a limit of 100, the next fault adds the closing note and later ones just raise dropped_,
  // so the list ends at 101 entries.
  if (faults.size() < kMaxFaults) {
    faults.push_back(std::move(f));
  } else if (dropped_++ == 0) {
    faults.push_back({f.file, "", "", "",
                      fmt::format("more faults follow; the first {} are listed", kMaxFaults)});
  }
}

std::vector<std::string> Loader::Messages() const {
  std::vector<std::string> out;
  // A template read several times can repeat the same fault; its line is given once, at its first
  // place.
  std::set<std::string> seen;
  for (const Fault& f : faults) {
    std::string m = f.Message();
    if (seen.insert(m).second) out.push_back(std::move(m));
  }
  return out;
}

void Loader::ReadFields(Object& owner, const std::function<void(FieldVisitor&)>& visit,
                        const json& fields, const Fault& where, std::shared_ptr<Scope> scope,
                        std::initializer_list<std::string_view> reserved) {
  // The visit must run before Finish, which compares the keys in fields with the names the visit
  // declared. The reserved names are keys the caller reads itself.
  FieldReader reader(*this, fields, where, std::move(scope), &owner, reserved);
  visit(reader);
  reader.Finish();
}

// An instance's field replaces the template's, so references queued under it must go, or WriteRefs
// would later put the template's target back. For a list, their slots may also point at elements
// that the coming resize moves.
void Loader::Overriding(const Object* owner, const std::string& topField) {
  // A cheap way out for owners with no references, which spares the walk over the whole list.
  if (!ownersWithRefs_.count(owner)) return;
  std::erase_if(refs,
                [&](const PendingRef& r) { return r.owner == owner && r.topField == topField; });
}

// ---------------------------------------------------------------- scenes and objects

void Loader::ReadScene(const json& doc, const std::string& file, SceneSettings& settings,
                       std::vector<std::unique_ptr<Node>>& roots) {
  if (!doc.is_object()) {
    Add({file, "", "", "", "expected a scene {\"objects\": [ ... ]}, got " + Show(doc)});
    return;
  }
  // Shared by the references of this file. It holds bare pointers to nodes that roots owns, so
  // roots must live until the references are checked.
  auto scope = std::make_shared<Scope>();
  Ctx ctx{file, scope};
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() == "settings") {
      ReadSettings(it.value(), file, settings);
    } else if (it.key() == "objects") {
      if (!it->is_array()) {
        Add({file, "", "", "objects", "expected a list of objects, got " + Show(*it)});
        continue;
      }
      for (size_t i = 0; i < it->size(); ++i) {
        // A refused object is skipped and reading goes on, so one load also reports the faults of
        // later objects.
        std::unique_ptr<Node> node = ReadObject((*it)[i], ctx, "", i, 0);
        if (!node) continue;
        // The pointer stays good after the move below, which passes on ownership and leaves the
        // node where it is.
        scope->roots.emplace_back(node->name, node.get());
        roots.push_back(std::move(node));
      }
    } else {
      Add({file, "", "", it.key(), "unknown key (a scene has \"settings\" and \"objects\")"});
    }
  }
}

void Loader::ReadSettings(const json& j, const std::string& file, SceneSettings& settings) {
  if (!j.is_object()) {
    Add({file, "", "settings", "", "expected an object {\"fixedStep\": 0.02}, got " + Show(j)});
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string error;
    if (it.key() == "fixedStep") {
      float step = 0;
      // Shorter steps cost more physics steps a frame than the frame loop runs; longer ones
      // let fast bodies pass through each other.
      if (ReadFloat(*it, step, error) && !(step >= kMinFixedStep && step <= kMaxFixedStep))
        error = fmt::format("expected seconds per physics step from {} to {}, got {}",
                            kMinFixedStep, kMaxFixedStep, Show(*it));
      // Stored only after the range test, so a bad value leaves the earlier step in place.
      if (error.empty()) settings.fixedStep = step;
    } else {
      error = "unknown setting (settings: fixedStep)";
    }
    if (!error.empty()) Add({file, "", "settings", it.key(), error});
  }
}

// Reads one object with its subtree. For an instance the template comes first, and this object's
// keys, components and children are then laid over it, so the order of the steps decides who wins.
// Null means the object was refused, with a fault added unless the object limit had already been
// reported.
std::unique_ptr<Node> Loader::ReadObject(const json& j, const Ctx& ctx,
                                         const std::string& parentPath, size_t index, int depth) {
  // The object's path for messages when it has no name of its own: "Parent/#3".
  auto fallback = [&] { return JoinPath(parentPath, fmt::format("#{}", index)); };
  if (!j.is_object()) {
    Add({ctx.file, fallback(), "", "", "expected an object {\"name\": ...}, got " + Show(j)});
    return nullptr;
  }
  // Roots have depth 0, so depths 0 to 64 are accepted and 65 is refused.
  if (depth > kMaxDepth) {
    Add({ctx.file, fallback(), "", "", fmt::format("objects nested deeper than {}", kMaxDepth)});
    return nullptr;
  }
  // The deepest level reached. Parsed keeps it with the template, so a copy can be tested against
  // the depth limit without walking its tree.
  height_ = std::max(height_, depth);
  // Templates inside templates multiply: the count covers every copy they expand into.
  if (++objects_ > kMaxObjects) {
    // The count goes on rising past the limit, so the fault is added once, at 50001, and not again
    // for later objects.
    if (objects_ == kMaxObjects + 1)
      Add({ctx.file, fallback(), "", "",
           fmt::format("more than {} objects (templates expanded)", kMaxObjects)});
    return nullptr;
  }
  std::string name;
  auto nameIt = j.find("name");
  if (nameIt != j.end()) {
    if (nameIt->is_string() && !nameIt->get_ref<const std::string&>().empty())
      name = nameIt->get<std::string>();
    else
      Add({ctx.file, fallback(), "", "name", "expected a non-empty string, got " + Show(*nameIt)});
  }
  std::unique_ptr<Node> node;
  bool isInstance = j.contains("template");
  if (isInstance) {
    node = ReadInstance(j.at("template"), ctx,
                        name.empty() ? fallback() : JoinPath(parentPath, name), depth);
    if (!node) return nullptr;
    // An instance without a name of its own keeps the name of the template's root.
    if (!name.empty()) node->name = std::move(name);
  } else {
    if (nameIt == j.end())
      Add({ctx.file, fallback(), "", "name", "missing: every object needs a name"});
    node = std::make_unique<Node>();
    node->name = name.empty() ? fmt::format("#{}", index) : std::move(name);
  }
  // Set once the name is final, because faults and children's paths build on it. Nodes below a
  // template's root keep the paths they got in the template's own file.
  node->path = JoinPath(parentPath, node->name);
  ReadObjectKeys(j, *node, ctx, parentPath.empty());
  if (auto c = j.find("components"); c != j.end()) ReadComponents(*c, *node, ctx, isInstance);
  if (auto c = j.find("children"); c != j.end()) ReadChildren(*c, *node, ctx, depth);
  return node;
}

std::unique_ptr<Node> Loader::ReadInstance(const json& nameJson, const Ctx& ctx,
                                           const std::string& path, int depth) {
  Fault site{ctx.file, path, "", "template", ""};
  if (!nameJson.is_string()) {
    site.text = "expected a template name \"templates/...\", got " + Show(nameJson);
    Add(site);
    return nullptr;
  }
  std::string name = nameJson.get<std::string>();
  // templateStack_ holds the templates being read now, outermost first, so finding the name there
  // means the template contains itself. If a uses b and b uses a, the fault says "a -> b -> a".
  auto seen = std::find(templateStack_.begin(), templateStack_.end(), name);
  if (seen != templateStack_.end()) {
    std::vector<std::string> cycle(seen, templateStack_.end());
    cycle.push_back(name);
    site.text = fmt::format("template cycle: {}", fmt::join(cycle, " -> "));
    Add(site);
    return nullptr;
  }
  std::string problem;
  // Goes one level deeper although the template's root takes the instance's place, so a chain of
  // templates uses up depth too.
  std::unique_ptr<Node> node = ReadTemplate(name, problem, depth + 1);
  if (!node) {
    site.text = problem;
    Add(site);
  }
  return node;
}

std::unique_ptr<Node> Loader::ReadTemplate(std::string_view name, std::string& problem, int depth) {
  // A copy is made only if it stays within the depth and object limits. Otherwise the file is read
  // in the usual way, which puts the faults where they arise: a template of height 3 used at depth
  // 62 would reach 65, over the limit of 64.
  if (mode_ == Mode::Build && !lib_.checkOnly && lib_.keepParsedTemplates)
    if (const ParsedTemplate* parsed = Parsed(lib_, name))
      if (depth + parsed->height <= kMaxDepth && objects_ + parsed->objects <= kMaxObjects) {
        // Counts the copied objects as reading them would, so the limits hold whichever way was
        // taken.
        objects_ += parsed->objects;
        height_ = std::max(height_, depth + parsed->height);
        return Copy(*parsed);
      }
  return ReadTemplateFile(name, problem, depth);
}

namespace {

// Every reference field of a component, in visiting order (lists and structs included).
class HandleSlots final : public FieldVisitor {
 public:
  // The order is what matters: the same position in the lists of an original and its copy means
  // the same field.
  std::vector<Handle*> slots;
  void Field(std::string_view, bool&) override {}
  void Field(std::string_view, int&) override {}
  void Field(std::string_view, float&) override {}
  void Field(std::string_view, std::string&) override {}
  void Field(std::string_view, vec2&) override {}
  void Field(std::string_view, vec3&) override {}
  void Field(std::string_view, vec4&) override {}
  void RefField(std::string_view, Handle& h, const RefKind&) override { slots.push_back(&h); }
  void EnumField(std::string_view, int&, std::span<const char* const>) override {}
  void ListField(std::string_view, ListAccess& list) override {
    for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, *this);
  }
  void StructField(std::string_view, StructAccess& s) override { s.Visit(*this); }
};

std::vector<Handle*> SlotsOf(Component& c) {
  HandleSlots v;
  c.VisitFields(v);
  return std::move(v.slots);
}

// The component holding a template's reference: the reference keeps its owner const, for
// messages; the parsed template owns it.
Component& Owned(const PendingRef& r) {
  // Holds only if the owner is a component, as it is for references that ReadComponents queues.
  return *const_cast<Component*>(static_cast<const Component*>(r.owner));
}

// The originals of a copy, mapped to their copies.
struct CopyMap {
  std::unordered_map<const Node*, Node*> nodes;
  std::unordered_map<const Object*, Component*> components;
};

// Copies a subtree and enters its nodes and components in map, so that Copy can redirect
// references to them. The node's built pointer is not carried over, since each copy gets a live
// object of its own.
std::unique_ptr<Node> CopyNode(const Node& from, CopyMap& map) {
  auto to = std::make_unique<Node>();
  to->name = from.name;
  to->path = from.path;
  to->tag = from.tag;
  to->layer = from.layer;
  to->active = from.active;
  to->dontDestroyOnLoad = from.dontDestroyOnLoad;
  to->position = from.position;
  to->euler = from.euler;
  to->scale = from.scale;
  to->components.reserve(from.components.size());
  for (const ComponentEntry& e : from.components) {
    ComponentEntry entry;
    entry.type = e.type;
    entry.info = e.info;
    // Needs a non-null info, which ReadComponents makes sure of before it adds an entry.
    entry.owned = e.info->createComponent();
    entry.component = entry.owned.get();
    entry.component->SetEnabled(e.component->enabled());
    CopyFields(*e.component, *entry.component, {});
    map.components[e.component] = entry.component;
    to->components.push_back(std::move(entry));
  }
  to->children.reserve(from.children.size());
  for (const auto& child : from.children) to->children.push_back(CopyNode(*child, map));
  map.nodes[&from] = to.get();
  return to;
}

}  // namespace

// Queues the parsed template's references again for a fresh copy, with slot, owner and scope
// exchanged for those of the copy. The parsed template is left as it was, ready for the next one.
std::unique_ptr<Node> Loader::Copy(const ParsedTemplate& parsed) {
  CopyMap map;
  std::unique_ptr<Node> root = CopyNode(*parsed.root, map);
  // One new scope for each old one, so references that shared a scope still do, while nested
  // templates keep theirs apart.
  std::unordered_map<const Scope*, std::shared_ptr<Scope>> scopes;
  std::unordered_map<const Object*, std::pair<std::vector<Handle*>, std::vector<Handle*>>> slots;
  for (const PendingRef& from : parsed.refs) {
    Component* owner = map.components.at(from.owner);
    // The handles of an owner are gathered at its first reference and used again for its others.
    auto [at, fresh] = slots.try_emplace(from.owner);
    if (fresh) {
      at->second.first = SlotsOf(Owned(from));
      at->second.second = SlotsOf(*owner);
    }
    auto& [originals, copies] = at->second;
    // The position carries over: the third handle of the original stands for the third of the
    // copy. Parsed keeps a template only if all its slots can be found this way, so the search
    // does not reach the end.
    auto slot = std::find(originals.begin(), originals.end(), from.slot);
    PendingRef r = from;
    r.slot = copies[size_t(slot - originals.begin())];
    r.owner = owner;
    if (from.scope) {
      std::shared_ptr<Scope>& scope = scopes[from.scope.get()];
      if (!scope) {
        scope = std::make_shared<Scope>();
        // Names come from the old scope and not from the nodes, because an instance inside the
        // template may have renamed its node since.
        for (const auto& [name, node] : from.scope->roots)
          scope->roots.emplace_back(name, map.nodes.at(node));
      }
      r.scope = scope;
    }
    AddRef(std::move(r));
  }
  return root;
}

// Gives the parsed form of a template, or null if it cannot be kept. An entry without a root
// remembers the failure, so later calls return at once and their callers read the file, adding its
// faults to their own lists.
const ParsedTemplate* Loader::Parsed(AssetLibrary::Impl& library, std::string_view name) {
  auto it = library.parsedTemplates.find(name);
  if (it != library.parsedTemplates.end()) return it->second.root ? &it->second : nullptr;
  // Entered empty first: a template that names itself on the way is read from its file.
  it = library.parsedTemplates.emplace(std::string(name), ParsedTemplate{}).first;
  // A loader of its own keeps the faults, counts and references of this parse apart from the
  // caller's. Starting at depth 0 makes height_ the template's own height.
  Loader alone(library, Mode::Build);
  std::string problem;
  std::unique_ptr<Node> root = alone.ReadTemplateFile(name, problem, 0);
  // A template with faults is not kept, because copying it would pass over them in silence.
  if (!root || !alone.faults.empty()) return nullptr;
  // Each reference must be found again in a copy by its place among its owner's fields.
  for (const PendingRef& r : alone.refs) {
    std::vector<Handle*> slots = SlotsOf(Owned(r));
    if (std::find(slots.begin(), slots.end(), r.slot) == slots.end()) return nullptr;
  }
  ParsedTemplate& parsed = it->second;
  // Moving the root and the references leaves the nodes and components where they are, so the
  // slots still point into them. From here on the entry counts as usable.
  parsed.root = std::move(root);
  parsed.refs = std::move(alone.refs);
  parsed.objects = alone.objects_;
  parsed.height = alone.height_;
  return &parsed;
}

std::unique_ptr<Node> Loader::ReadTemplateFile(std::string_view name, std::string& problem,
                                               int depth) {
  std::vector<Fault> fileFaults;
  const json* doc = lib_.TemplateJson(name, fileFaults, problem);
  // Added before the test, so the details of a failed load are reported too.
  AddAll(fileFaults);
  if (!doc) return nullptr;
  auto scope = std::make_shared<Scope>();
  // The name is on the stack just while its object is read, which is what the cycle test in
  // ReadInstance relies on.
  templateStack_.emplace_back(name);
  std::unique_ptr<Node> node =
      ReadObject(*doc, Ctx{std::string(name) + ".json", scope}, "", 0, depth);
  templateStack_.pop_back();
  if (!node) {
    // The details are already among the faults; this text is for the place that uses the template.
    problem = fmt::format("template \"{}\" is refused", name);
    return nullptr;
  }
  // Entered under the name from the file, before an instance can rename the node. So "@Crane/Hook"
  // inside the template still finds its root when the instance is called "Crane2".
  scope->roots.emplace_back(node->name, node.get());
  return node;
}

void Loader::ReadObjectKeys(const json& j, Node& node, const Ctx& ctx, bool isRoot) {
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const json& v = it.value();
    std::string error;
    // ReadObject handles these keys itself, but they must be known here or they would be reported
    // as unknown.
    if (key == "name" || key == "components" || key == "children" || key == "template") {
      continue;
    } else if (key == "tag") {
      if (ReadString(v, node.tag, error) && node.tag.empty()) error = "a tag cannot be empty";
    } else if (key == "layer") {
      if (v.is_string()) {
        // A negative layer stands for a name that is not known.
        node.layer = LayerFromName(v.get<std::string>());
        if (node.layer < 0)
          error = "unknown layer " + Show(v) + " (layers: Default, IgnoreRaycast, UI, or 0..31)";
      } else if (ReadInt(v, node.layer, error) && (node.layer < 0 || node.layer > 31)) {
        error = "expected a layer name or 0..31, got " + Show(v);
      }
    } else if (key == "active") {
      ReadBool(v, node.active, error);
    } else if (key == "dontDestroyOnLoad") {
      // A template's root passes as a root here even if the instance is a child. Build then
      // ignores the flag for an object with a parent.
      if (!isRoot)
        error = "only a root object can survive scene loads";
      else
        ReadBool(v, node.dontDestroyOnLoad, error);
    } else if (key == "position") {
      ReadVec(v, &node.position.x, 3, error);
    } else if (key == "rotation") {
      ReadVec(v, &node.euler.x, 3, error);
    } else if (key == "scale") {
      ReadVec(v, &node.scale.x, 3, error);
    } else {
      error =
          "unknown key (objects have name, tag, layer, active, position, rotation, scale, "
          "components, children, template, dontDestroyOnLoad)";
    }
    if (!error.empty()) Add({ctx.file, node.path, "", key, error});
  }
}

// On an instance, an entry changes the first component of its type and adds one only if there is
// none. Elsewhere each valid entry adds a component, so two of one type stay separate. A bad entry
// is skipped and the rest are still read.
void Loader::ReadComponents(const json& list, Node& node, const Ctx& ctx, bool isInstance) {
  if (!list.is_array()) {
    Add({ctx.file, node.path, "", "components",
         "expected a list [ {\"type\": ...}, ... ], got " + Show(list)});
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const json& c = list[i];
    auto at = [i] { return fmt::format("components[{}]", i); };
    if (!c.is_object()) {
      Add({ctx.file, node.path, "", at(), "expected an object {\"type\": ...}, got " + Show(c)});
      continue;
    }
    auto t = c.find("type");
    if (t == c.end() || !t->is_string()) {
      Add({ctx.file, node.path, "", at(), "needs a \"type\" naming a component type"});
      continue;
    }
    std::string type = t->get<std::string>();
    Fault site{ctx.file, node.path, "component " + type, "", ""};
    Component* target = nullptr;
    if (isInstance)
      for (ComponentEntry& s : node.components)
        if (s.type == type) {
          target = s.component;
          break;
        }
    if (!target) {
      const TypeInfo* info = Types().Find(type);
      if (!info || !info->createComponent) {
        site.text = !info
                        ? "unknown component type"
                        : "is a data asset type, not a component (refer to it with \"asset:...\")";
        // Replaces the text chosen above, since authors may expect Transform to be listed like a
        // component.
        if (type == "Transform") site.text = "position, rotation and scale are keys of the object";
        Add(site);
        continue;
      }
      ComponentEntry entry;
      entry.type = type;
      entry.info = info;
      entry.owned = info->createComponent();
      entry.component = entry.owned.get();
      // Taken before the entry moves into the vector; the component itself stays at its address,
      // which queued slots rely on.
      target = entry.component;
      node.components.push_back(std::move(entry));
    }
    // Without this key the component keeps its state, which for an instance is the one the
    // template gave.
    if (auto e = c.find("enabled"); e != c.end()) {
      bool on = true;
      std::string error;
      if (ReadBool(*e, on, error))
        target->SetEnabled(on);
      else
        Add({ctx.file, node.path, site.part, "enabled", error});
    }
    // "type" and "enabled" are passed as reserved because they are read here, so Finish does not
    // report them as unknown fields.
    Component& comp = *target;
    ReadFields(comp, [&comp](FieldVisitor& v) { comp.VisitFields(v); }, c, site, ctx.scope,
               {"type", "enabled"});
  }
}

void Loader::ReadChildren(const json& list, Node& node, const Ctx& ctx, int depth) {
  if (!list.is_array()) {
    Add({ctx.file, node.path, "", "children", "expected a list of objects, got " + Show(list)});
    return;
  }
  // New children go after those a template brought. The index is the place in the file's list, so
  // a nameless child is "#3" even if an earlier one was refused.
  for (size_t i = 0; i < list.size(); ++i)
    if (auto child = ReadObject(list[i], ctx, node.path, i, depth + 1))
      node.children.push_back(std::move(child));
}

// ---------------------------------------------------------------- references

void Loader::CheckRefs() {
  // Run this after all objects are read, since an "@" path may name one that comes later in the
  // file.
  for (size_t i = 0; i < refs.size(); ++i) CheckRef(refs[i]);
}

// Notes the node or component instead of a handle, because the live object does not exist before
// Build.
void Loader::TargetInNode(PendingRef& r, Node& node, const std::string& what) {
  if (IsObjectKind(r.kind)) {
    r.target = PendingRef::Target::Object;
    r.node = &node;
    return;
  }
  if (IsTransformKind(r.kind)) {
    r.target = PendingRef::Target::Transform;
    r.node = &node;
    return;
  }
  // The first component that the kind accepts wins, in the order of the node's list.
  for (ComponentEntry& entry : node.components)
    if (r.kind->accepts(entry.component)) {
      r.target = PendingRef::Target::Component;
      r.component = entry.component;
      return;
    }
  Fault f = r.where;
  f.text = fmt::format("{} has no {}", what, ShortName(r.kind->typeName));
  Add(std::move(f));
}

// Decides by its prefix what a reference names and records the target for WriteRefs. A failure
// adds a fault at the place where the reference was written and leaves no target, so the slot
// keeps the empty handle that RefField gave it.
void Loader::CheckRef(PendingRef& r) {
  auto fail = [&](std::string text) {
    Fault f = r.where;
    f.text = std::move(text);
    Add(std::move(f));
  };
  const std::string& t = r.text;
  std::vector<Fault> more;
  std::string problem;
  if (t.starts_with("@")) {
    // Paths are looked up in the file that holds the reference, so without a scope there is
    // nothing to search.
    if (!r.scope) return fail("a data asset cannot refer to scene objects (" + Show(json(t)) + ")");
    std::string path = t.substr(1);
    Node* node = FindNode(*r.scope, path, problem);
    if (!node) return fail(problem);
    TargetInNode(r, *node, "object \"" + path + "\"");
  } else if (t.starts_with("asset:")) {
    std::string name = t.substr(6);
    Asset* asset = lib_.LoadAsset(name, more, problem);
    AddAll(more);
    if (!asset) return fail(problem);
    // The type must be tested here, because WriteRefs stores the handle without a further look.
    if (!r.kind->accepts(asset))
      return fail(fmt::format("asset \"{}\" is a {}, not a {}", name, TypeNameOf(*asset),
                              ShortName(r.kind->typeName)));
    r.target = PendingRef::Target::Handle;
    r.handle = asset->handle();
  } else if (t.starts_with("template:")) {
    std::string name = t.substr(9);
    std::string what = "template \"" + name + "\"";
    // Here the reference is tested against the template's nodes, not a live object. The branches
    // further down follow the same rules as TargetInNode and must stay in step with it, or a check
    // would accept what a build refuses.
    if (mode_ == Mode::Check || lib_.checkOnly) {
      Node* node = lib_.CheckTemplate(name, more, problem);
      AddAll(more);
      if (!node) return fail(problem);
      TargetInNode(r, *node, what);
      return;
    }
    GameObject* proto = lib_.LoadTemplate(name, more, problem);
    AddAll(more);
    if (!proto) return fail(problem);
    // The handle can be taken now, since proto is already a live object and does not wait for
    // Build.
    r.target = PendingRef::Target::Handle;
    if (IsObjectKind(r.kind)) {
      r.handle = proto->handle();
    } else if (IsTransformKind(r.kind)) {
      r.handle = proto->transform().handle();
    } else {
      auto& comps = proto->components();
      auto it = std::find_if(comps.begin(), comps.end(),
                             [&](auto& c) { return r.kind->accepts(c.get()); });
      if (it == comps.end()) {
        // Takes back the target set above, so that WriteRefs leaves the slot alone.
        r.target = PendingRef::Target::None;
        return fail(fmt::format("{} has no {}", what, ShortName(r.kind->typeName)));
      }
      r.handle = (*it)->handle();
    }
  } else {
    fail(
        "expected a reference (\"@Path/To/Object\", \"asset:name\", \"template:name\" or null), "
        "got " +
        Show(json(t)));
  }
}

void Loader::WriteRefs() {
  // Needs CheckRefs and Build to have run, and the owners of the slots to be alive still, because
  // it writes straight through the stored addresses.
  for (PendingRef& r : refs) {
    switch (r.target) {
      case PendingRef::Target::Object:
        // A node that was not built leaves its slot untouched, so the reference stays empty.
        if (r.node->built) *r.slot = r.node->built->handle();
        break;
      case PendingRef::Target::Transform:
        if (r.node->built) *r.slot = r.node->built->transform().handle();
        break;
      // Build has passed ownership to the live object by now; this relies on Add keeping the same
      // component and not a copy.
      case PendingRef::Target::Component:
        *r.slot = r.component->handle();
        break;
      case PendingRef::Target::Handle:
        *r.slot = r.handle;
        break;
      case PendingRef::Target::None:
        break;
    }
  }
}

// ---------------------------------------------------------------- building

GameObject& Loader::Build(World& world, Node& node, Transform* parent, bool prototype) {
  // The prototype flag concerns the root alone; its children are made as ordinary objects under
  // its transform.
  GameObject& g =
      prototype ? world.CreatePrototype(node.name) : world.CreateObject(node.name, parent);
  g.tag = node.tag;
  g.layer = node.layer;
  // A template's root may carry this flag into a place below a parent, where it is dropped.
  if (!parent && node.dontDestroyOnLoad) g.dontDestroyOnLoad = true;
  Transform& t = g.transform();
  // The transform is set before the components are added, so they join an object that is already
  // in place.
  t.SetLocalPosition(node.position);
  t.SetLocalEulerAngles(node.euler);
  t.SetLocalScale(node.scale);
  // Ownership moves out of the node here, so a node can give its components to one object only.
  // The bare component pointer stays behind for WriteRefs.
  for (ComponentEntry& entry : node.components)
    if (entry.owned) g.Add(std::move(entry.owned));
  if (!node.active) g.SetActive(false);
  // WriteRefs reaches the live object through this pointer.
  node.built = &g;
  // Children come after their parent, because they are created under its transform.
  for (auto& child : node.children) Build(world, *child, &t, false);
  return g;
}

}  // namespace mp::data
