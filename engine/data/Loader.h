// Inside the data layer (not for use outside engine/data): the parsed form of object files
// (Node trees whose components are already made and filled), the references waiting to be
// resolved once a whole file is read, and the library's caches. A Loader owns its faults and
// its pending references; Nodes own their components until they are built into a World.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/data/data.h"

namespace mp::data {

using json = nlohmann::json;

// One fault of a file, printed as
//   file: object "A/B", component T, field "f": text
struct Fault {
  std::string file;
  std::string object;  // object path in the file
  std::string part;    // "component scrMagnet", "asset soPowerUpgrade", "settings"
  std::string field;   // "speed", "waypoints[2].wait"
  std::string text;
  std::string Message() const;
};

struct Node;

// Where the "@Path" references of one file resolve: a scene's roots, or a template's root
// under the name it has in its own file.
struct Scope {
  std::vector<std::pair<std::string, Node*>> roots;
};

struct ComponentEntry {
  std::string type;
  const TypeInfo* info = nullptr;
  std::unique_ptr<Component> owned;  // until built
  Component* component = nullptr;
};

// One object as read from a file, with its components made and filled.
struct Node {
  std::string name;
  std::string path;  // for messages: its path in the file that named it
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  bool dontDestroyOnLoad = false;
  vec3 position{0};
  vec3 euler{0};
  vec3 scale{1};
  std::vector<ComponentEntry> components;
  std::vector<std::unique_ptr<Node>> children;
  GameObject* built = nullptr;
};

// A reference field waiting for its target. `slot` lives inside a component or asset that
// the loader keeps alive until the reference is written.
struct PendingRef {
  Handle* slot = nullptr;
  std::string text;
  const RefKind* kind = nullptr;
  std::shared_ptr<Scope> scope;  // null where scene objects cannot be named (data assets)
  Fault where;
  const Object* owner = nullptr;  // the component or asset holding the field
  std::string topField;           // its top-level field, for overrides
  // Found by CheckRefs, written by WriteRefs.
  enum class Target { None, Object, Transform, Component, Handle } target = Target::None;
  Node* node = nullptr;
  Component* component = nullptr;
  Handle handle;
};

struct SceneSettings {
  float fixedStep = 0.02f;  // seconds per physics step
};
// The physics steps a scene may set, in seconds.
constexpr float kMinFixedStep = 0.001f;
constexpr float kMaxFixedStep = 0.1f;

// A template read once without a fault, kept by the library: each instance is a copy of its
// nodes (components made afresh, fields copied) with its references added again, so a template
// file is turned into objects once per library, not once per instance.
struct ParsedTemplate {
  std::unique_ptr<Node> root;    // null while being read, and for a template with faults
  std::vector<PendingRef> refs;  // unresolved; their slots and owners are inside `root`
  int objects = 0;               // objects it counts against kMaxObjects, templates expanded
  int height = 0;                // levels of objects below its root, templates expanded
};

class Loader {
 public:
  enum class Mode { Build, Check };
  Loader(AssetLibrary::Impl& library, Mode mode) : lib_(library), mode_(mode) {}

  std::vector<Fault> faults;
  std::vector<PendingRef> refs;

  // Beyond kMaxFaults one last fault says that more were found, and the rest are dropped.
  void Add(Fault f);
  void AddAll(const std::vector<Fault>& more) {
    for (const Fault& f : more) Add(f);
  }
  void AddRef(PendingRef r) {
    ownersWithRefs_.insert(r.owner);
    refs.push_back(std::move(r));
  }
  std::vector<std::string> Messages() const;  // each fault once, in order

  // Reads `fields` into an object through its field visitor. Keys in `reserved` are not fields.
  void ReadFields(Object& owner, const std::function<void(FieldVisitor&)>& visit,
                  const json& fields, const Fault& where, std::shared_ptr<Scope> scope,
                  std::initializer_list<std::string_view> reserved);
  // A scene document into its settings and root nodes.
  void ReadScene(const json& doc, const std::string& file, SceneSettings& settings,
                 std::vector<std::unique_ptr<Node>>& roots);
  // A template file's object, with its own scope; null (and `problem` set) when it cannot be read.
  // Built loaders copy the library's parsed template where it fits (see ParsedTemplate); one
  // with faults, or one that would pass a limit here, is read again for its messages.
  std::unique_ptr<Node> ReadTemplate(std::string_view name, std::string& problem, int depth = 0);
  // The library's parsed form of a template, read on first use; null when it has faults.
  static const ParsedTemplate* Parsed(AssetLibrary::Impl& library, std::string_view name);

  // First pass: finds every reference's target, loading the assets and templates they name.
  void CheckRefs();
  // After CheckRefs: every handler list (TypeInfo::handlerLists) under `node` names
  // operations its targets have.
  void CheckOperations(const Node& node, const std::string& file);
  // After building: writes every reference.
  void WriteRefs();

  // Builds a node tree into `world` (a prototype when asked); call inside Begin/EndBuild.
  static GameObject& Build(World& world, Node& node, Transform* parent, bool prototype);

  // Check mode: false, with `problem` set, when a non-empty `name` leaves `folder` (by its
  // parts or by a symbolic link). Always true when building, where the texture cache and the
  // audio system refuse such names themselves.
  bool CheckAssetFile(const std::string& name, AssetFolder folder, std::string& problem) const;

  // Drops references already read for this field of `owner` (an override replaces them).
  void Overriding(const Object* owner, const std::string& topField);

 private:
  struct Ctx {
    std::string file;
    std::shared_ptr<Scope> scope;
  };
  std::unique_ptr<Node> ReadObject(const json& j, const Ctx& ctx, const std::string& parentPath,
                                   size_t index, int depth);
  std::unique_ptr<Node> ReadInstance(const json& name, const Ctx& ctx, const std::string& path,
                                     int depth);
  void ReadObjectKeys(const json& j, Node& node, const Ctx& ctx, bool isRoot);
  void ReadSettings(const json& j, const std::string& file, SceneSettings& settings);
  void ReadComponents(const json& list, Node& node, const Ctx& ctx, bool isInstance);
  void ReadChildren(const json& list, Node& node, const Ctx& ctx, int depth);
  std::unique_ptr<Node> ReadTemplateFile(std::string_view name, std::string& problem, int depth);
  std::unique_ptr<Node> Copy(const ParsedTemplate& parsed);
  void CheckRef(PendingRef& r);
  void TargetInNode(PendingRef& r, Node& node, const std::string& what);

  AssetLibrary::Impl& lib_;
  Mode mode_;
  std::vector<std::string> templateStack_;  // templates being expanded, for cycles
  int objects_ = 0;                         // objects read, templates expanded
  int height_ = 0;                          // the deepest object's depth
  size_t dropped_ = 0;                      // faults beyond kMaxFaults
  std::set<const Object*> ownersWithRefs_;  // objects with pending references
};

}  // namespace mp::data

namespace mp {

struct AssetLibrary::Impl {
  std::string root;
  std::filesystem::path canonicalRoot;
  bool checkOnly = false;

  std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets;
  std::map<std::string, Ref<GameObject>, std::less<>> prototypes;
  struct TemplateFile {
    bool ok = false;
    data::json doc;
    std::vector<data::Fault> faults;
    std::string problem;
  };
  std::map<std::string, TemplateFile, std::less<>> templateFiles;
  struct CheckedTemplate {
    std::unique_ptr<data::Node> node;
    bool ok = true;
    std::vector<data::Fault> faults;
  };
  std::map<std::string, CheckedTemplate, std::less<>> checkedTemplates;
  // Templates as nodes, for copying into scenes; off only to compare with reading each time.
  std::map<std::string, data::ParsedTemplate, std::less<>> parsedTemplates;
  bool keepParsedTemplates = true;

  void Reset(std::string newRoot);

  // A file under assets/ named by `relative` ("levels/a.json"); `problem` says why not,
  // naming it as `shown` (the name as the author wrote it) when given.
  bool Locate(std::string_view relative, std::filesystem::path& out, std::string& problem,
              std::string_view shown = {}) const;
  // Reads and parses a file; a parse error is a fault of that file.
  bool ReadJson(std::string_view relative, data::json& out, std::vector<data::Fault>& faults,
                std::string& problem, std::string_view shown = {}) const;

  Asset* LoadAsset(std::string_view name, std::vector<data::Fault>& faults, std::string& problem);
  GameObject* LoadTemplate(std::string_view name, std::vector<data::Fault>& faults,
                           std::string& problem);
  // Check mode: the template's parsed root, kept for checking the references to it.
  data::Node* CheckTemplate(std::string_view name, std::vector<data::Fault>& faults,
                            std::string& problem);
  // The parsed template file, read once.
  const data::json* TemplateJson(std::string_view name, std::vector<data::Fault>& faults,
                                 std::string& problem);
};

}  // namespace mp
