/*
 * Finds an asset in two stages: the name must pass as a plain relative path, then the file it
 * resolves to must still lie under the folder.
 */
#include "engine/core/AssetFiles.h"

#include <cctype>

namespace mp {

namespace fs = std::filesystem;

bool IsSafeAssetName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  // The <= lets the loop see the empty part after a trailing slash: "ui/" comes round with start 3
  // at size 3 and is refused, while "ui" ends with start 3 past size 2.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
            c == ' '))
        return false;
    start = end + 1;
  }
  return true;
}

fs::path FindAssetFile(const fs::path& folder, std::string_view name, std::string_view extension,
                       std::string_view shown, std::string& problem) {
  std::string file(name);
  // A dot in the last part already counts as an extension, so "hit.v2" is looked up as it stands.
  if (!fs::path(file).has_extension()) file += extension;
  if (!IsSafeAssetName(name)) {
    problem = "\"" + std::string(name) + "\" is not a plain file name inside " + std::string(shown);
    return {};
  }
  std::error_code ec;
  fs::path path = folder / file;
  if (!fs::is_regular_file(path, ec)) {
    problem = "no " + file + " in " + std::string(shown);
    return {};
  }
  std::error_code rootError;
  fs::path real = fs::canonical(path, ec);
  fs::path root = fs::canonical(folder, rootError);
  // Both paths are canonical, so links are resolved before comparing. If either fails to resolve,
  // rel stays empty and the file is refused too.
  fs::path rel = ec || rootError ? fs::path() : real.lexically_relative(root);
  if (rel.empty() || *rel.begin() == "..") {
    problem = file + " is a link that leads out of " + std::string(shown);
    return {};
  }
  return path;
}

}  // namespace mp
