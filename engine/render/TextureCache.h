// TextureCache: PNG textures and sprites by name, loaded once from under the assets folder
// (stb_image) and kept as GL textures for the renderer's life; beside them, sprites
// resampled to the size they are drawn at and other images made to be drawn texel for
// pixel (baked labels), in shared atlases. Owned by the Renderer.
// A name that leaves the folder (by its parts or by a symbolic link) or names no file gets
// the white texture and one log line.
#pragma once

#include <cstdint>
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
  // Where in texture `id` the image lies (GL texture coordinates: v = 0 at its bottom);
  // part of an atlas for resampled sprites.
  vec2 uvMin{0}, uvMax{1};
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
  // The texture of `name` resampled to `size` texels as bilinear sampling of its first level
  // would draw it there (edges clamped), to be drawn texel for pixel with nearest sampling:
  // a fetch of one texel a pixel instead of four. Made for a size asked for on two frames in
  // a row (`frame` counts them), so that a sprite whose size animates gets none; nullptr
  // until then, and for a missing texture.
  const TextureInfo* Resampled(std::string_view name, glm::ivec2 size, int frame);
  // Drops the resampled sprites not asked for since frame `frame`.
  void ForgetResampledBefore(int frame);
  // Keeps w x h RGBA8 texels (top row first) to be drawn texel for pixel with nearest
  // sampling, beside the resampled sprites; the caller gives it back with Release.
  TextureInfo PutPixelExact(int w, int h, const unsigned char* rgba);
  void Release(const TextureInfo& pixelExact);
  // Resampled sprites and pixel-exact images share atlas textures of this many texels a
  // side (those that fit), so that quads of several of them are drawn together.
  static constexpr int kAtlasSize = 1024;
  // Atlases at most; images that find no room after that get textures of their own.
  static constexpr int kMaxAtlases = 4;
  int atlasCount() const { return int(atlases_.size()); }
  // The texture kept for the next atlas (0: none): an emptied atlas's, or made with the first.
  unsigned spareAtlas() const { return spareAtlas_; }

 private:
  TextureInfo Load(const std::string& name);
  struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // top row first
  };
  struct Sized {
    TextureInfo texture;  // id 0: asked for once, not made yet
    int lastAsked = 0;
  };
  // Drops the resampled sprites of texture `id`.
  void ForgetResampledOf(unsigned id);
  // Stores w x h texels (top row first) in an atlas; false when they do not fit.
  bool PlaceInAtlas(int w, int h, const unsigned char* rgba, TextureInfo& out);
  // Stores w x h texels in the atlas being filled; false when they do not fit in it.
  bool PlaceIn(int atlas, int w, int h, const unsigned char* rgba, TextureInfo& out);
  struct Atlas {
    unsigned id = 0;
    int x = 0, y = 0, rowHeight = 0;  // the shelf being filled, from the bottom left
    int placed = 0;                   // images in it now
  };
  // Filled one after the other, the last one now; a full one is kept until its images are
  // all released (they are by age), then becomes the spare (or is deleted when there is one).
  std::vector<Atlas> atlases_;
  unsigned spareAtlas_ = 0;  // GL texture of kAtlasSize texels a side, or 0
  unsigned MakeAtlasTexture();
  std::map<unsigned, Pixels> pixels_;  // of each loaded or put texture, by its GL name
  std::map<uint64_t, Sized> sized_;    // by the source's GL name, width and height

  std::vector<std::string> folders_;
  LogFn log_;
  TextureInfo white_;
  std::map<std::string, TextureInfo, std::less<>> textures_;
};

}  // namespace mp::render
