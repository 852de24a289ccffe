// The data layer: level scenes, templates and data assets read from JSON under assets/,
// checked against the fields each type declares once (Fields.h), plus the field dumps
// behind `magpile run --dump` and the inspector. The AssetLibrary owns every loaded data
// asset for the life of the process, and each template read into objects once (every
// instance in a scene is a copy of those); template prototypes belong to the World they were
// built in.
//
// Scene file:    { "settings": { "fixedStep": 0.02 }, "objects": [ OBJECT, ... ] }
// OBJECT:        { "name", "tag", "layer" (a name of core/Layers.h, or 0..31), "active",
//                  "dontDestroyOnLoad" (roots only), "position": [x,y,z],
//                  "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//                  "components": [ { "type": "T", "enabled": true, field: value, ... } ],
//                  "children": [ OBJECT, ... ] }
//   or a copy:   { "template": "templates/coin", the keys above as overrides; a component entry
//                  overrides the template's first component of its type (or adds one) }
// Template file: one OBJECT. Data asset file: { "type": "soPowerUpgrade", field: value, ... }.
// References:    "@Path/From/Root" (in a template, the path starts at the template's root),
//                "asset:upgrades/power", "template:templates/coin", or null.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/core.h"

namespace mp {

class AssetLibrary {
 public:
  // `root` is the assets folder. A check-only library validates and never builds into a World.
  explicit AssetLibrary(std::string root = "", bool checkOnly = false);
  ~AssetLibrary();
  AssetLibrary(const AssetLibrary&) = delete;
  AssetLibrary& operator=(const AssetLibrary&) = delete;

  // Binds to another assets folder and forgets every cached asset and template.
  void SetRoot(std::string root);
  const std::string& root() const;

  // A data asset by name under assets/, without ".json" ("upgrades/power"): read on first use,
  // then shared. nullptr, after logging every fault, when the file is missing or refused.
  Asset* LoadAsset(std::string_view name);
  template <class T>
  T* Get(std::string_view name) {
    return dynamic_cast<T*>(LoadAsset(name));
  }

  // A template by name ("templates/coin"), built once into a prototype of the current World;
  // copy it with World::Instantiate. nullptr, after logging every fault, when refused.
  GameObject* LoadTemplate(std::string_view name);
  // The template name of a prototype built by this library, or "".
  std::string TemplateName(const GameObject& prototype) const;

  // Builds a scene file ("levels/demo.json") into `world` and applies its settings. A file with
  // any fault builds nothing: every fault is logged and the result is false.
  bool BuildScene(World& world, std::string_view path);
  // The same from text; `label` names it in messages.
  bool BuildSceneFromText(World& world, std::string_view text, std::string_view label);

  // Every fault of one file, each a message naming file, object path and field:
  //   levels/level00.json: object "Crane/Main/Magnet", component scrMagnet, field "weightLimit":
  //   ...
  std::vector<std::string> CheckScene(std::string_view path);
  std::vector<std::string> CheckSceneText(std::string_view text, std::string_view label);
  std::vector<std::string> CheckTemplate(std::string_view name);
  std::vector<std::string> CheckAsset(std::string_view name);

  // assets/build.json: { "scenes": [ "levels/demo.json", ... ] }; a scene is named by its file
  // stem.
  std::vector<SceneInfo> ReadBuildList(std::vector<std::string>& faults);

  // The loader's state; internal to engine/data.
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// The process-wide library, shared by every scene and by game code
// (`Assets().Get<soPrefabDatabase>("prefabs/database")`).
AssetLibrary& Assets();

// Reads build.json into the world's build list and makes `library` the world's scene builder.
// False (after logging every fault) when build.json is missing or refused.
bool InstallSceneBuilder(World& world, AssetLibrary& library = Assets());

// Validates every scene in build.json, every other scene file, every template under
// templates/ and every data asset (a JSON file with a top-level "type").
struct CheckReport {
  int files = 0;                    // files looked at
  std::vector<std::string> faults;  // every fault, each once
};
CheckReport CheckAssetFolder(const std::string& assetsDir);
std::vector<std::string> CheckAssets(const std::string& assetsDir);

// --- dumps, through the same field declarations. Floats come out in their shortest text,
// vectors as arrays, enums by name, references as "@Path", "asset:name" or "template:name".
nlohmann::json DumpFields(Component& component);
nlohmann::json DumpFields(Asset& asset);
// One field by path ("speed", "waypoints[1].wait"), or nothing when there is no such field.
std::optional<nlohmann::json> ReadField(Component& component, std::string_view path);

// Parses JSON text as every data file and input script is parsed: at most 16 MiB and 2048
// levels of brackets deep. On failure `error` says what and where, e.g. "not JSON: number
// overflow parsing '1e999' (at objects[0].components[0].speed)".
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);

// Reads a whole data file or input script into `text`: a regular file only (a folder, a device
// or a pipe is refused), of at most 16 MiB, counted while reading so nothing bigger is ever held
// in memory. On failure `error` says why ("not a regular file: a folder").
bool ReadDataFile(const std::string& path, std::string& text, std::string& error);

// A value as a `--dump` line shows it: floats shortest ("0.1"), vectors "[x, y, z]", strings raw.
std::string FormatValue(const nlohmann::json& value);

// Static fields of game code, readable as probes ("scrGameManager.isGameStarted").
void RegisterStaticProbe(std::string name, std::function<std::string()> read);
// A probe's value: a static probe, "Type.field" (the first component of that type in the
// scene, inactive objects included) or "@Path/To/Object.position" (name, tag, layer, active,
// position, localPosition, rotation, localRotation, scale). Nothing, and `error` set, if absent.
std::optional<std::string> ReadProbe(World& world, std::string_view probe, std::string& error);

}  // namespace mp
