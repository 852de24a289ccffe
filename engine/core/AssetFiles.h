// Files that scene fields name inside one folder of assets/ (textures, sounds): the naming
// rule and the lookup that keeps a name, or a symbolic link it reaches, inside its folder.
// Used by the texture cache and the audio system when loading and by `magpile check`.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mp {

// True for a plain relative name inside a folder: letters, digits, '_', '-', '.', ' ', '/'
// with no empty, "." or ".." parts.
bool IsSafeAssetName(std::string_view name);

// The regular file `name` names under `folder`, with `extension` (".png") added when the name
// has none; symbolic links are followed, and one that leads out of `folder` is refused. On
// failure returns an empty path and `problem` says why, naming the folder as `shown`
// ("assets/textures"); a problem that starts with "no " means the file is missing.
std::filesystem::path FindAssetFile(const std::filesystem::path& folder, std::string_view name,
                                    std::string_view extension, std::string_view shown,
                                    std::string& problem);

}  // namespace mp
