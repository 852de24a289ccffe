// TextureCache: PNG textures and sprites by name, loaded once from under the assets folder
// (stb_image) and kept as GL textures for the renderer's life. Owned by the Renderer.
// A name that leaves the folder (by its parts or by a symbolic link) or names no file gets
// the white texture and one log line.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace mp::render {

struct TextureInfo {
  unsigned id = 0;  // GL texture name
  int width = 1;
  int height = 1;
  bool opaque = true;  // every texel has alpha 255: drawn untinted it needs no blending
};

class TextureCache {
 public:
  using LogFn = std::function<void(const std::string&)>;
  // `folders`: full paths searched in order ("<assets>/textures", "<assets>/sprites").
  TextureCache(std::vector<std::string> folders, LogFn log);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture of `name` ("belt" or "belt.png"); the white texture when it is empty or missing.
  const TextureInfo& Get(std::string_view name);
  const TextureInfo& white() const { return white_; }
  // Adds or replaces a texture from RGBA8 pixels (top row first), for tests and generated images.
  const TextureInfo& Put(std::string name, int width, int height, const unsigned char* rgba);

 private:
  TextureInfo Load(const std::string& name);

  std::vector<std::string> folders_;
  LogFn log_;
  TextureInfo white_;
  std::map<std::string, TextureInfo, std::less<>> textures_;
};

}  // namespace mp::render
