// `magpile check`: every scene, template and data asset of an assets folder, validated
// without building anything.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include <fmt/format.h>

#include "engine/data/Loader.h"

namespace mp {

namespace fs = std::filesystem;
using data::json;

namespace {

// Other is for JSON that is none of the engine's data; such files are neither checked nor counted.
enum class FileKind { Scene, Template, Asset, Other };

// What a JSON file under assets/ holds, by folder and by its top-level keys.
FileKind KindOf(const std::string& rel, const json& doc) {
  // The folder decides before the content, so a broken file under templates/ or levels/ is still
  // checked as what it was meant to be.
  if (rel.starts_with("templates/")) return FileKind::Template;
  if (rel.starts_with("levels/")) return FileKind::Scene;
  if (doc.is_object() && doc.contains("objects")) return FileKind::Scene;
  if (doc.is_object() && doc.contains("type")) return FileKind::Asset;
  return FileKind::Other;
}

// Turns a file name into the name used for loading: "templates/crate.json" gives
// "templates/crate". The input must end in ".json", as the files gathered by extension below do.
std::string WithoutJson(const std::string& rel) {
  return rel.substr(0, rel.size() - 5);
}

}  // namespace

CheckReport CheckAssetFolder(const std::string& assetsDir) {
  CheckReport report;
  // Shared by all checks of the run, so a fault in a template used by ten scenes is reported once.
  std::set<std::string> seen;
  auto add = [&](std::vector<std::string> messages) {
    for (std::string& m : messages)
      if (seen.insert(m).second) report.faults.push_back(std::move(m));
  };
  std::error_code ec;
  if (!fs::is_directory(assetsDir, ec)) {
    add({fmt::format("{}: no assets folder", assetsDir)});
    return report;
  }
  AssetLibrary library(assetsDir, true);
  fs::path root = library.impl().canonicalRoot;

  std::vector<std::string> buildFaults;
  std::vector<SceneInfo> scenes = library.ReadBuildList(buildFaults);
  ++report.files;
  add(std::move(buildFaults));
  // Listed scenes are not checked again in the walk. If build.json has faults its list comes back
  // empty, and the walk picks up those scenes instead.
  std::set<std::string> done{"build.json"};
  for (const SceneInfo& s : scenes) {
    ++report.files;
    add(library.CheckScene(s.path));
    done.insert(s.path);
  }

  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(
           root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".json") files.push_back(it->path());
  // Directory order is unspecified, so sorting keeps the report the same from run to run.
  std::sort(files.begin(), files.end());

  for (const fs::path& path : files) {
    // The generic form uses '/' on every platform, which the folder tests in KindOf and the
    // entries in `done` rely on.
    std::string rel = path.lexically_relative(root).generic_string();
    if (done.count(rel)) continue;
    fs::path found;
    std::string problem;
    // The walk can meet files the game could not load, such as a link that points out of the
    // folder.
    if (!library.impl().Locate(rel, found, problem)) {
      add({fmt::format("{}: {}", rel, problem)});
      continue;
    }
    // A directory may also be named like "old.json".
    if (!fs::is_regular_file(found, ec)) continue;
    json doc;
    std::vector<data::Fault> faults;
    if (!library.impl().ReadJson(rel, doc, faults, problem)) {
      ++report.files;
      for (auto& f : faults) add({f.Message()});
      continue;
    }
    switch (KindOf(rel, doc)) {
      case FileKind::Scene:
        ++report.files;
        add(library.CheckScene(rel));
        break;
      case FileKind::Template:
        ++report.files;
        add(library.CheckTemplate(WithoutJson(rel)));
        break;
      case FileKind::Asset:
        ++report.files;
        add(library.CheckAsset(WithoutJson(rel)));
        break;
      case FileKind::Other:
        break;
    }
  }
  return report;
}

std::vector<std::string> CheckAssets(const std::string& assetsDir) {
  return CheckAssetFolder(assetsDir).faults;
}

}  // namespace mp
