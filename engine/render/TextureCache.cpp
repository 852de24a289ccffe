#include "engine/render/TextureCache.h"

#include <stb_image.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/AssetFiles.h"
#include "engine/render/Gl.h"

namespace mp::render {
namespace {

bool AllOpaque(int width, int height, const unsigned char* rgba) {
  const size_t texels = size_t(width) * size_t(height);
  for (size_t i = 0; i < texels; ++i)
    if (rgba[i * 4 + 3] != 255) return false;
  return true;
}

// Pixels come top row first; GL's first row is the bottom one, so texture v = 0 is the
// image's bottom edge.
unsigned Upload(int w, int h, const unsigned char* topFirst) {
  std::vector<unsigned char> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::copy_n(topFirst + size_t(h - 1 - y) * w * 4, size_t(w) * 4,
                rgba.data() + size_t(y) * w * 4);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  // Bilinear within the nearest mip level: the software renderer pays for every texel
  // fetched, and blending two levels doubles what the ground costs on a full screen.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Repeat, so texture offsets scroll (belts); sprites sample inside [0, 1] anyway.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return id;
}

}  // namespace

TextureCache::TextureCache(std::vector<std::string> folders, LogFn log)
    : folders_(std::move(folders)), log_(std::move(log)) {
  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = {Upload(1, 1, white), 1, 1};
}

TextureCache::~TextureCache() {
  for (auto& [name, t] : textures_)
    if (t.id != white_.id) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &white_.id);
}

const TextureInfo& TextureCache::Get(std::string_view name) {
  if (name.empty()) return white_;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  std::string key(name);
  return textures_[key] = Load(key);
}

const TextureInfo& TextureCache::Put(std::string name, int width, int height,
                                     const unsigned char* rgba) {
  auto it = textures_.find(name);
  if (it != textures_.end() && it->second.id != white_.id) glDeleteTextures(1, &it->second.id);
  return textures_[std::move(name)] = TextureInfo{Upload(width, height, rgba), width, height,
                                                  AllOpaque(width, height, rgba)};
}

TextureInfo TextureCache::Load(const std::string& name) {
  std::string problem = "no folder to look in";
  for (const std::string& folder : folders_) {
    std::filesystem::path path = FindAssetFile(folder, name, ".png", "assets/textures", problem);
    if (path.empty()) {
      if (problem.starts_with("no ")) continue;  // the next folder may have it
      if (log_) log_("texture '" + name + "': refused, " + problem);
      return white_;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!pixels) {
      if (log_) log_("texture '" + name + "': " + path.string() + " is not a readable PNG");
      return white_;
    }
    TextureInfo info{Upload(w, h, pixels), w, h, AllOpaque(w, h, pixels)};
    stbi_image_free(pixels);
    return info;
  }
  if (log_) log_("texture '" + name + "': " + problem);
  return white_;
}

}  // namespace mp::render
