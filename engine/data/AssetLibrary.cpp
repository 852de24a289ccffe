/*
 * Finds, reads, checks and caches the JSON data under an assets folder, and turns it into assets,
 * template prototypes and scenes. Each request resolves its name in Locate, parses in ReadJson,
 * and then goes through a Loader that reads fields, checks references and gathers faults; the
 * Build paths also write references, and only once there are no faults. Impl holds the caches,
 * which Reset drops together when the root changes. Problems travel as Fault records plus one
 * problem string, and the public methods turn them into log lines or returned messages.
 */
#include <fstream>
#include <iterator>
#include <set>

#include <fmt/format.h>

#include "engine/data/JsonValues.h"
#include "engine/data/Loader.h"

namespace mp {

using data::Fault;
using data::json;
using data::Loader;
namespace fs = std::filesystem;

namespace {

// Turns faults into text, keeping the order in which they were found and only the first of equal
// messages, since one bad file can be reached through several references.
std::vector<std::string> MessagesOf(const std::vector<Fault>& faults) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const Fault& f : faults)
    if (std::string m = f.Message(); seen.insert(m).second) out.push_back(std::move(m));
  return out;
}

// A file-level fault for a problem with no place of its own (a missing scene file).
void AddProblem(std::vector<Fault>& faults, std::string_view file, const std::string& problem) {
  // An empty problem adds nothing, so a caller may pass the string on without testing it.
  if (!problem.empty()) faults.push_back({std::string(file), "", "", "", problem});
}

void LogAll(const std::vector<std::string>& messages) {
  for (const std::string& m : messages) LogLine(m);
}

}  // namespace

// ---------------------------------------------------------------- files

void AssetLibrary::Impl::Reset(std::string newRoot) {
  // Prototypes are objects living in a World, so clearing the map alone would leave them there.
  // Each is destroyed through its own world, and a Ref whose object is already gone gives null and
  // is skipped.
  for (auto& [name, proto] : prototypes)
    if (GameObject* g = proto.get()) g->world().Destroy(*g);
  prototypes.clear();
  assets.clear();
  templateFiles.clear();
  checkedTemplates.clear();
  parsedTemplates.clear();
  root = std::move(newRoot);
  canonicalRoot.clear();
  // Names are compared with this resolved form of the root. An empty root, or one that fails to
  // resolve, leaves canonicalRoot empty, and Locate then refuses each name.
  if (!root.empty()) {
    std::error_code ec;
    canonicalRoot = fs::weakly_canonical(fs::absolute(root, ec), ec);
  }
}

// Maps a relative name to a resolved path inside the assets folder, without asking whether a file
// exists there. It sets `out` only on success and `problem` only on failure. `shown` is the name
// to quote in messages, so an asset asked for without its ".json" is reported the way the user
// wrote it.
bool AssetLibrary::Impl::Locate(std::string_view relative, fs::path& out, std::string& problem,
                                std::string_view shown) const {
  std::string name(relative);
  std::string display(shown.empty() ? relative : shown);
  if (canonicalRoot.empty()) {
    problem = "no assets folder is set";
    return false;
  }
  auto leaves = [&] {
    problem = fmt::format("path \"{}\" leaves assets/", display);
    return false;
  };
  auto bad = [&] {
    problem =
        fmt::format("bad name \"{}\" (use a plain relative name like \"levels/demo\")", display);
    return false;
  };
  if (name.empty()) return bad();
  // Absolute paths, backslashes and drive letters are refused on every platform, so a name means
  // the same thing wherever the data is loaded.
  if (name.front() == '/' || name.find('\\') != std::string::npos ||
      name.find(':') != std::string::npos)
    return leaves();
  // The cast to unsigned char matters: bytes of UTF-8 text above 0x7f would be negative in a
  // signed char and be refused as control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) return bad();
  size_t start = 0;
  // Tests each part between slashes. "levels/demo" gives "levels" and "demo" and passes; "a//b"
  // and "a/" each give an empty part and are refused, so one file can't be named by several
  // spellings.
  while (true) {
    size_t slash = name.find('/', start);
    std::string_view part = std::string_view(name).substr(
        start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") return leaves();
    if (part.empty() || part == ".") return bad();
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // Symbolic links are followed here, so one that points out of assets/ is caught too.
  std::error_code ec;
  fs::path full = fs::weakly_canonical(canonicalRoot / name, ec);
  if (ec) {
    problem = fmt::format("cannot resolve \"{}\": {}", display, ec.message());
    return false;
  }
  // A path outside the root comes out relative to it with a leading "..", and one with no relative
  // form comes out empty. Both count as leaving the folder.
  fs::path rel = full.lexically_relative(canonicalRoot);
  if (rel.empty() || *rel.begin() == "..") return leaves();
  out = full;
  return true;
}

// Reads and parses one file. A false return always sets `problem`, but adds a fault only when the
// file exists and its content is refused (too big or not JSON). Callers that report faults alone
// must therefore turn a lone `problem` into one, as BuildScene does.
bool AssetLibrary::Impl::ReadJson(std::string_view relative, json& out, std::vector<Fault>& faults,
                                  std::string& problem, std::string_view shown) const {
  fs::path path;
  if (!Locate(relative, path, problem, shown)) return false;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    problem = fmt::format("no file {}", relative);
    return false;
  }
  // A file too big to be data is refused before it is read into memory.
  if (uintmax_t size = fs::file_size(path, ec); !ec && size > data::kMaxFileBytes) {
    faults.push_back({std::string(relative), "", "", "",
                      fmt::format("{} bytes is more than the {} MiB a data file may hold", size,
                                  data::kMaxFileBytes >> 20)});
    // The shift turns bytes into MiB: 1048576 >> 20 is 1.
    problem = fmt::format("{} is refused", relative);
    return false;
  }
  std::string text, error;
  if (!ReadDataFile(path.string(), text, error)) {
    problem = fmt::format("cannot read {}", relative);
    return false;
  }
  if (!data::ParseJson(text, out, error)) {
    faults.push_back({std::string(relative), "", "", "", error});
    problem = fmt::format("{} is not JSON", relative);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- data assets and templates

Asset* AssetLibrary::Impl::LoadAsset(std::string_view name, std::vector<Fault>& faults,
                                     std::string& problem) {
  // Cached assets are returned as they are. A refused asset is not kept, so asking again reads the
  // file again and reports its faults again.
  if (auto it = assets.find(name); it != assets.end()) return it->second.get();
  std::string file = std::string(name) + ".json";
  json doc;
  if (!ReadJson(file, doc, faults, problem, name)) return nullptr;
  Fault top{file, "", "", "", ""};
  // Ends the load with a fault of its own, or with none when `text` is empty because the loader's
  // faults have already been copied over.
  auto refuse = [&](std::string text) -> Asset* {
    if (!text.empty()) {
      top.text = std::move(text);
      faults.push_back(top);
    }
    problem = fmt::format("asset \"{}\" is refused", name);
    return nullptr;
  };
  if (!doc.is_object())
    return refuse("expected a data asset {\"type\": ...}, got " + data::Show(doc));
  auto t = doc.find("type");
  if (t == doc.end() || !t->is_string()) return refuse("needs a \"type\" naming a data asset type");
  std::string type = t->get<std::string>();
  // Set once the type is known, so that every later fault about this asset names it.
  top.part = "asset " + type;
  const TypeInfo* info = Types().Find(type);
  if (!info) return refuse("unknown data asset type");
  if (!info->createAsset) return refuse("is a component type, not a data asset type");

  std::unique_ptr<Asset> asset = info->createAsset();
  asset->assetName = std::string(name);
  // `a` refers to the heap object, not to the unique_ptr, so it stays valid when the pointer moves
  // into the cache below.
  Asset& a = *asset;
  Loader loader(*this, checkOnly ? Loader::Mode::Check : Loader::Mode::Build);
  loader.ReadFields(a, [&a](FieldVisitor& v) { a.VisitFields(v); }, doc, top, nullptr, {"type"});
  if (!loader.faults.empty()) {
    faults.insert(faults.end(), loader.faults.begin(), loader.faults.end());
    return refuse("");
  }
  // Cached before its references are followed, so assets may name each other.
  std::string key(name);
  assets[key] = std::move(asset);
  // The loader's faults were empty up to here, so what is copied below comes from the references
  // alone and nothing is reported twice.
  loader.CheckRefs();
  if (!loader.faults.empty()) {
    faults.insert(faults.end(), loader.faults.begin(), loader.faults.end());
    // This destroys the asset, so `a` must not be touched after it.
    assets.erase(key);
    return refuse("");
  }
  // Check mode stops at validation. In a build the references are written first, so OnLoaded can
  // already follow them.
  if (!checkOnly) {
    loader.WriteRefs();
    a.OnLoaded();
  }
  return &a;
}

// Returns the prototype of a template, building it in the current World on first use. A cached Ref
// whose object has since been destroyed counts as a miss, and the template is built again.
GameObject* AssetLibrary::Impl::LoadTemplate(std::string_view name, std::vector<Fault>& faults,
                                             std::string& problem) {
  if (auto it = prototypes.find(name); it != prototypes.end() && it->second)
    return it->second.get();
  // This sets only `problem`, with no fault, since nothing is wrong with the template itself.
  if (checkOnly || !World::HasCurrent()) {
    problem = fmt::format("no World is running to hold template \"{}\"", name);
    return nullptr;
  }
  Loader loader(*this, Loader::Mode::Build);
  std::unique_ptr<data::Node> node = loader.ReadTemplate(name, problem);
  auto refuse = [&]() -> GameObject* {
    faults.insert(faults.end(), loader.faults.begin(), loader.faults.end());
    // Without a node the read problem is the more exact one and is kept. With a node the fault
    // list holds the details, so a general text is enough.
    if (problem.empty() || node) problem = fmt::format("template \"{}\" is refused", name);
    return nullptr;
  };
  if (!node || !loader.faults.empty()) return refuse();
  World& world = World::Current();
  world.BeginBuild();
  GameObject& proto = Loader::Build(world, *node, nullptr, true);
  world.EndBuild();
  // Kept before its references are followed, so a template may name itself.
  std::string key(name);
  prototypes[key] = Ref<GameObject>(&proto);
  loader.CheckRefs();
  if (!loader.faults.empty()) {
    // The object already exists in the world by now, so a failed reference check has to remove
    // both the cache entry and the object.
    prototypes.erase(key);
    world.Destroy(proto);
    return refuse();
  }
  loader.WriteRefs();
  return &proto;
}

// Checks a template once and caches the outcome, faults included. Later calls replay the stored
// faults to their own caller, so each scene that uses a broken template still reports it. The
// returned node belongs to the cache entry.
data::Node* AssetLibrary::Impl::CheckTemplate(std::string_view name, std::vector<Fault>& faults,
                                              std::string& problem) {
  auto it = checkedTemplates.find(name);
  if (it == checkedTemplates.end()) {
    Loader loader(*this, Loader::Mode::Check);
    std::string readProblem;
    std::unique_ptr<data::Node> node = loader.ReadTemplate(name, readProblem);
    it = checkedTemplates.emplace(std::string(name), CheckedTemplate{}).first;
    CheckedTemplate& entry = it->second;
    entry.node = std::move(node);
    // Entered before its references are followed, so a template may name itself.
    if (entry.node) loader.CheckRefs();
    entry.faults = std::move(loader.faults);
    entry.ok = entry.node && entry.faults.empty();
    // A missing file or bad name leaves no fault behind. One is made here, otherwise the template
    // would fail with nothing to show in the fault list.
    if (!entry.node && entry.faults.empty())
      AddProblem(entry.faults, std::string(name) + ".json", readProblem);
    if (!entry.node && !readProblem.empty()) problem = readProblem;
  }
  CheckedTemplate& entry = it->second;
  faults.insert(faults.end(), entry.faults.begin(), entry.faults.end());
  if (entry.ok) return entry.node.get();
  // Reached with an empty `problem` when the failure came from the cache or from the faults of a
  // template that did parse.
  if (problem.empty()) problem = fmt::format("template \"{}\" is refused", name);
  return nullptr;
}

// Caches the parsed file, or its failure, so a template used many times is read from disk once.
// The pointer refers to the cache entry and is no longer valid after Reset.
const json* AssetLibrary::Impl::TemplateJson(std::string_view name, std::vector<Fault>& faults,
                                             std::string& problem) {
  auto it = templateFiles.find(name);
  if (it == templateFiles.end()) {
    TemplateFile file;
    file.ok = ReadJson(std::string(name) + ".json", file.doc, file.faults, file.problem, name);
    it = templateFiles.emplace(std::string(name), std::move(file)).first;
  }
  faults.insert(faults.end(), it->second.faults.begin(), it->second.faults.end());
  if (!it->second.ok) {
    problem = it->second.problem;
    return nullptr;
  }
  return &it->second.doc;
}

// ---------------------------------------------------------------- the library

AssetLibrary::AssetLibrary(std::string root, bool checkOnly) : impl_(std::make_unique<Impl>()) {
  // Fixed for the life of the library: SetRoot changes the folder and empties the caches but keeps
  // this mode.
  impl_->checkOnly = checkOnly;
  impl_->Reset(std::move(root));
}

AssetLibrary::~AssetLibrary() = default;

void AssetLibrary::SetRoot(std::string root) {
  impl_->Reset(std::move(root));
}

const std::string& AssetLibrary::root() const {
  return impl_->root;
}

// The log is written only on failure: first the distinct faults, then one line saying which asset
// was asked for and why it failed.
Asset* AssetLibrary::LoadAsset(std::string_view name) {
  std::vector<Fault> faults;
  std::string problem;
  Asset* asset = impl_->LoadAsset(name, faults, problem);
  if (!asset) {
    LogAll(MessagesOf(faults));
    LogLine(fmt::format("assets: cannot load asset \"{}\": {}", name, problem));
  }
  return asset;
}

GameObject* AssetLibrary::LoadTemplate(std::string_view name) {
  std::vector<Fault> faults;
  std::string problem;
  GameObject* proto = impl_->LoadTemplate(name, faults, problem);
  if (!proto) {
    LogAll(MessagesOf(faults));
    LogLine(fmt::format("assets: cannot load template \"{}\": {}", name, problem));
  }
  return proto;
}

// A linear search by address. Only the root object of a prototype matches; its children and
// ordinary scene objects give an empty string, which callers read as "not a template".
std::string AssetLibrary::TemplateName(const GameObject& prototype) const {
  for (auto& [name, proto] : impl_->prototypes)
    if (proto.get() == &prototype) return name;
  return "";
}

namespace {

// Reads a scene into nodes and checks its references; the faults are in `loader`.
void ReadWholeScene(Loader& loader, const json& doc, const std::string& file,
                    data::SceneSettings& settings,
                    std::vector<std::unique_ptr<data::Node>>& roots) {
  loader.ReadScene(doc, file, settings, roots);
  loader.CheckRefs();
  // Must follow CheckRefs, because the operation check looks at what each handler's target
  // resolved to. It walks the children itself, so only the roots are passed.
  for (const auto& root : roots) loader.CheckOperations(*root, file);
}

// All or nothing: the whole scene is read and checked before the world is changed, so a refused
// scene leaves its objects and time step as they were.
bool BuildFromDoc(World& world, Loader& loader, const json& doc, const std::string& file) {
  data::SceneSettings settings;
  std::vector<std::unique_ptr<data::Node>> roots;
  ReadWholeScene(loader, doc, file, settings, roots);
  if (!loader.faults.empty()) {
    std::vector<std::string> messages = loader.Messages();
    for (const std::string& m : messages) world.log.Write(m);
    world.log.Write(fmt::format("scene: {} refused ({} faults)", file, messages.size()));
    return false;
  }
  world.time.fixedDeltaTime = settings.fixedStep;
  // References are written before EndBuild, so creation hooks already see them.
  world.BeginBuild();
  // The nodes are built first and the references written after, since a reference may point to an
  // object that comes later in the file.
  for (auto& root : roots) Loader::Build(world, *root, nullptr, false);
  loader.WriteRefs();
  world.EndBuild();
  return true;
}

bool ParseText(std::string_view text, std::string_view label, json& doc, Loader& loader) {
  std::string error;
  if (data::ParseJson(text, doc, error)) return true;
  // `label` stands where a file name would, so messages about text read like those about files.
  loader.Add({std::string(label), "", "", "", error});
  return false;
}

}  // namespace

bool AssetLibrary::BuildScene(World& world, std::string_view path) {
  Loader loader(*impl_, Loader::Mode::Build);
  json doc;
  std::string problem;
  if (!impl_->ReadJson(path, doc, loader.faults, problem)) {
    // ReadJson can leave both a fault and a problem for one cause, such as an oversized file. The
    // problem is added only when there is no fault, so the cause is reported once.
    if (loader.faults.empty()) AddProblem(loader.faults, path, problem);
    for (const std::string& m : loader.Messages()) world.log.Write(m);
    return false;
  }
  return BuildFromDoc(world, loader, doc, std::string(path));
}

// Builds from text already in memory, so the path and size checks of ReadJson do not apply to the
// scene itself.
bool AssetLibrary::BuildSceneFromText(World& world, std::string_view text, std::string_view label) {
  Loader loader(*impl_, Loader::Mode::Build);
  json doc;
  if (!ParseText(text, label, doc, loader)) {
    for (const std::string& m : loader.Messages()) world.log.Write(m);
    return false;
  }
  return BuildFromDoc(world, loader, doc, std::string(label));
}

// Runs the same reading and checks as BuildScene but stops before building, so it needs no World.
// An empty result means no faults were found.
std::vector<std::string> AssetLibrary::CheckScene(std::string_view path) {
  Loader loader(*impl_, Loader::Mode::Check);
  json doc;
  std::string problem;
  if (!impl_->ReadJson(path, doc, loader.faults, problem)) {
    if (loader.faults.empty()) AddProblem(loader.faults, path, problem);
    return loader.Messages();
  }
  data::SceneSettings settings;
  std::vector<std::unique_ptr<data::Node>> roots;
  ReadWholeScene(loader, doc, std::string(path), settings, roots);
  return loader.Messages();
}

std::vector<std::string> AssetLibrary::CheckSceneText(std::string_view text,
                                                      std::string_view label) {
  Loader loader(*impl_, Loader::Mode::Check);
  json doc;
  if (!ParseText(text, label, doc, loader)) return loader.Messages();
  data::SceneSettings settings;
  std::vector<std::unique_ptr<data::Node>> roots;
  ReadWholeScene(loader, doc, std::string(label), settings, roots);
  return loader.Messages();
}

std::vector<std::string> AssetLibrary::CheckTemplate(std::string_view name) {
  std::vector<Fault> faults;
  std::string problem;
  // The result and `problem` can be ignored: Impl::CheckTemplate puts a failed read among the
  // faults too.
  impl_->CheckTemplate(name, faults, problem);
  return MessagesOf(faults);
}

// Goes through the normal load, so in a library that is not check-only this also builds the asset,
// calls its OnLoaded and leaves it in the cache.
std::vector<std::string> AssetLibrary::CheckAsset(std::string_view name) {
  std::vector<Fault> faults;
  std::string problem;
  if (!impl_->LoadAsset(name, faults, problem) && faults.empty())
    AddProblem(faults, std::string(name) + ".json", problem);
  return MessagesOf(faults);
}

// Reads the ordered scene list from build.json. Messages are appended to what the caller already
// has, and a single fault empties the result, so a partly valid list is never used.
std::vector<SceneInfo> AssetLibrary::ReadBuildList(std::vector<std::string>& messages) {
  const std::string file = "build.json";
  std::vector<Fault> faults;
  std::vector<SceneInfo> scenes;
  json doc;
  std::string problem;
  auto done = [&] {
    for (std::string& m : MessagesOf(faults)) messages.push_back(std::move(m));
    if (!faults.empty()) scenes.clear();
    return scenes;
  };
  if (!impl_->ReadJson(file, doc, faults, problem)) {
    if (faults.empty()) AddProblem(faults, file, problem);
    return done();
  }
  if (!doc.is_object()) {
    faults.push_back({file, "", "", "", "expected {\"scenes\": [ \"levels/...json\", ... ]}"});
    return done();
  }
  // An unknown key is a fault but does not stop the reading, so problems in the scene list are
  // reported in the same run.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "scenes")
      faults.push_back({file, "", "", it.key(), "unknown key (build.json has \"scenes\")"});
  auto list = doc.find("scenes");
  if (list == doc.end() || !list->is_array()) {
    faults.push_back({file, "", "", "scenes", "expected a list of scene files"});
    return done();
  }
  std::set<std::string> names;
  for (size_t i = 0; i < list->size(); ++i) {
    Fault f{file, "", "", fmt::format("scenes[{}]", i), ""};
    const json& entry = (*list)[i];
    fs::path found;
    std::string why;
    if (!entry.is_string()) {
      f.text = "expected a scene file name, got " + data::Show(entry);
    } else if (std::string path = entry.get<std::string>(); !path.ends_with(".json")) {
      f.text = "expected a .json scene file, got " + data::Show(entry);
    } else if (!impl_->Locate(path, found, why)) {
      f.text = why;
    } else if (std::error_code ec; !fs::is_regular_file(found, ec)) {
      f.text = "no file " + path;
    } else if (std::string stem = fs::path(path).stem().string(); !names.insert(stem).second) {
      f.text = fmt::format("two scenes are named \"{}\"", stem);
    } else {
      scenes.push_back({stem, path});
    }
    if (!f.text.empty()) faults.push_back(std::move(f));
  }
  return done();
}

AssetLibrary& Assets() {
  // The handle table must outlive the library, whose assets hold handles.
  Handles();
  // Static objects are destroyed in the reverse order of their construction, which is why the call
  // above has to come first.
  static AssetLibrary library;
  return library;
}

// On any fault the world keeps its present build list and scene builder. On success the builder
// holds `library` by reference, so the library must outlive every use of it.
bool InstallSceneBuilder(World& world, AssetLibrary& library) {
  std::vector<std::string> faults;
  std::vector<SceneInfo> scenes = library.ReadBuildList(faults);
  for (const std::string& m : faults) world.log.Write(m);
  if (!faults.empty()) return false;
  world.SetBuildList(std::move(scenes));
  world.sceneBuilder = [&library](World& w, const SceneInfo& scene) {
    return library.BuildScene(w, scene.path);
  };
  return true;
}

}  // namespace mp
