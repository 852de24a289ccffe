/*
 * Loads images by name into GL textures and makes copies of them resampled to exact pixel sizes.
 * Get loads a name on first use and falls back to a white texel; Put supplies or replaces pixels
 * directly. Both keep the pixels in memory under the texture's GL id, and Resampled builds its
 * copies from those, in a shared atlas where they fit. Because copies and pixels are found by that
 * id, they must be dropped before the id is deleted. A GL context must be current from
 * construction to destruction.
 */
#include "engine/render/TextureCache.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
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
// image's bottom edge. Without `mipmaps` the texture has its first level only.
unsigned Upload(int w, int h, const unsigned char* topFirst, bool mipmaps = true) {
  // The rows are copied in reverse order because the input starts at the top and GL at the bottom.
  std::vector<unsigned char> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::copy_n(topFirst + size_t(h - 1 - y) * w * 4, size_t(w) * 4,
                rgba.data() + size_t(y) * w * 4);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  if (!mipmaps) {
    // There is just the one level, and nearest filtering returns its texels unblended, so a copy
    // already resampled to size is not filtered a second time.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return id;
  }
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

// `src` resampled to w x h as bilinear filtering of it draws it on a quad of that size:
// each texel is sampled at its centre, edges clamped. Top row first, like `src`.
std::vector<unsigned char> Bilinear(int sw, int sh, const unsigned char* src, int w, int h) {
  std::vector<unsigned char> out(size_t(w) * size_t(h) * 4);
  auto axis = [](int i, int n, int sn, int& i0, int& i1, float& f) {
    // Maps the centre of an output texel to source coordinates. Going from 4 texels to 2, output 0
    // lands at 0.5 * 2 - 0.5 = 0.5, midway between texels 0 and 1. Going from 2 to 4 it lands at
    // -0.25, where both neighbours clamp to texel 0.
    float x = (float(i) + 0.5f) * float(sn) / float(n) - 0.5f;
    float x0 = std::floor(x);
    f = x - x0;
    i0 = std::clamp(int(x0), 0, sn - 1);
    i1 = std::clamp(int(x0) + 1, 0, sn - 1);
  };
  for (int y = 0; y < h; ++y) {
    int y0, y1;
    float fy;
    axis(y, h, sh, y0, y1, fy);
    for (int x = 0; x < w; ++x) {
      int x0, x1;
      float fx;
      axis(x, w, sw, x0, x1, fx);
      auto at = [&](int tx, int ty, int c) { return float(src[(size_t(ty) * sw + tx) * 4 + c]); };
      for (int c = 0; c < 4; ++c) {
        float top = at(x0, y0, c) + (at(x1, y0, c) - at(x0, y0, c)) * fx;
        float bottom = at(x0, y1, c) + (at(x1, y1, c) - at(x0, y1, c)) * fx;
        out[(size_t(y) * w + x) * 4 + c] =
            static_cast<unsigned char>(std::lround(top + (bottom - top) * fy));
      }
    }
  }
  return out;
}

}  // namespace

TextureCache::TextureCache(std::vector<std::string> folders, LogFn log)
    : folders_(std::move(folders)), log_(std::move(log)) {
  // Stands in for an empty name and for images that cannot be loaded. Uploading it here means the
  // constructor already needs the GL context.
  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = {Upload(1, 1, white), 1, 1};
}

// Several entries can share an id: failed names hold the white texture and small copies hold the
// atlas. Both are skipped in the loops and deleted once at the end.
TextureCache::~TextureCache() {
  for (auto& [name, t] : textures_)
    if (t.id != white_.id) glDeleteTextures(1, &t.id);
  for (auto& [key, s] : sized_)
    if (s.texture.id && s.texture.id != atlas_.id) glDeleteTextures(1, &s.texture.id);
  if (atlas_.id) glDeleteTextures(1, &atlas_.id);
  glDeleteTextures(1, &white_.id);
}

const TextureInfo& TextureCache::Get(std::string_view name) {
  if (name.empty()) return white_;
  auto it = textures_.find(name);
  if (it != textures_.end()) return it->second;
  std::string key(name);
  // A failed load is stored as well, so a missing image is searched for and logged once, not at
  // each request.
  return textures_[key] = Load(key);
}

const TextureInfo& TextureCache::Put(std::string name, int width, int height,
                                     const unsigned char* rgba) {
  auto it = textures_.find(name);
  if (it != textures_.end() && it->second.id != white_.id) {
    // Must precede the deletion: GL may hand the same id to the upload below, and the new image
    // would then find copies of the old one.
    ForgetResampledOf(it->second.id);  // they show the old pixels
    pixels_.erase(it->second.id);
    glDeleteTextures(1, &it->second.id);
  }
  TextureInfo info{Upload(width, height, rgba), width, height, AllOpaque(width, height, rgba)};
  pixels_[info.id] = {width, height, {rgba, rgba + size_t(width) * size_t(height) * 4}};
  return textures_[std::move(name)] = info;
}

void TextureCache::ForgetResampledOf(unsigned id) {
  // The id fills the upper 32 bits of the key, so all sizes of one texture lie next to each other,
  // starting at this bound.
  for (auto s = sized_.lower_bound(uint64_t(id) << 32);
       s != sized_.end() && s->first >> 32 == id;) {
    DeleteSized(s->second.texture);
    s = sized_.erase(s);
  }
}

const TextureInfo* TextureCache::Resampled(std::string_view name, glm::ivec2 size, int frame) {
  // The upper limit also keeps each side within the 16 bits it has in the key below.
  if (size.x <= 0 || size.y <= 0 || size.x > 4096 || size.y > 4096) return nullptr;
  const unsigned id = Get(name).id;
  auto source = pixels_.find(id);
  if (id == white_.id || source == pixels_.end()) return nullptr;
  auto [at, added] =
      sized_.try_emplace(uint64_t(id) << 32 | uint64_t(size.x) << 16 | uint64_t(size.y));
  Sized& s = at->second;
  // A copy is made only when the same size was asked for in the frame before, so a size that
  // changes each frame costs no resampling. First asked in frame 10, it returns null; asked again
  // in frame 11, it is built. A second request within frame 10 does not count.
  const bool askedLastFrame = !added && s.lastAsked == frame - 1;
  s.lastAsked = frame;
  if (s.texture.id) return &s.texture;
  if (!askedLastFrame) return nullptr;
  const Pixels& p = source->second;
  auto rgba = Bilinear(p.width, p.height, p.rgba.data(), size.x, size.y);
  // The id stays 0 until the pixels have a home: PlaceInAtlas fills in the id and the coordinates,
  // or the copy gets a texture of its own.
  s.texture = {0, size.x, size.y, AllOpaque(size.x, size.y, rgba.data())};
  if (!PlaceInAtlas(size.x, size.y, rgba.data(), s.texture))
    s.texture.id = Upload(size.x, size.y, rgba.data(), false);
  return &s.texture;
}

// Fills the atlas in rows from left to right, each as high as its tallest sprite. After sprites 20
// and 30 high, the next row starts 30 further up. Room is not reclaimed sprite by sprite: the
// positions start over once none are left.
bool TextureCache::PlaceInAtlas(int w, int h, const unsigned char* rgba, TextureInfo& out) {
  constexpr int kSide = kAtlasSize;
  Atlas& a = atlas_;
  if (w > kSide / 2 || h > kSide / 2) return false;  // big ones alone
  // Emptied atlases start over (sprites are forgotten in bulk, by age).
  if (a.placed == 0) a.x = a.y = a.rowHeight = 0;
  if (a.x + w > kSide) {
    a.x = 0;
    a.y += a.rowHeight;
    a.rowHeight = 0;
  }
  if (a.y + h > kSide) return false;
  if (!a.id) {
    glGenTextures(1, &a.id);
    glBindTexture(GL_TEXTURE_2D, a.id);
    // Reserves storage without contents; each placement fills its own rectangle. Sprites touch
    // without a gap, and nearest filtering keeps neighbours from blending into each other.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  std::vector<unsigned char> bottomFirst(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::copy_n(rgba + size_t(h - 1 - y) * w * 4, size_t(w) * 4,
                bottomFirst.data() + size_t(y) * w * 4);
  glBindTexture(GL_TEXTURE_2D, a.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, a.x, a.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
  out.id = a.id;
  out.uvMin = vec2(a.x, a.y) / float(kSide);
  out.uvMax = vec2(a.x + w, a.y + h) / float(kSide);
  a.x += w;
  a.rowHeight = std::max(a.rowHeight, h);
  // Balanced by DeleteSized. If the count did not return to 0, the atlas would never start over.
  ++a.placed;
  return true;
}

void TextureCache::DeleteSized(const TextureInfo& t) {
  // An entry that was asked for but not yet built has id 0 and owns nothing.
  if (!t.id) return;
  if (t.id == atlas_.id)
    --atlas_.placed;
  else
    glDeleteTextures(1, &t.id);
}

// Drops copies last asked for before `frame`: given 100, one asked for in 99 goes and one asked
// for in 100 stays. Pointers that Resampled returned for dropped copies are no longer valid.
void TextureCache::ForgetResampledBefore(int frame) {
  for (auto s = sized_.begin(); s != sized_.end();) {
    if (s->second.lastAsked >= frame) {
      ++s;
      continue;
    }
    DeleteSized(s->second.texture);
    s = sized_.erase(s);
  }
}

TextureInfo TextureCache::Load(const std::string& name) {
  // This text is what gets logged when there are no folders at all.
  std::string problem = "no folder to look in";
  for (const std::string& folder : folders_) {
    std::filesystem::path path = FindAssetFile(folder, name, ".png", "assets/textures", problem);
    if (path.empty()) {
      // The wording of the message steers the search: one starting with "no " moves on to the next
      // folder, while any other stops at once with the white texture.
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
    // The pixels are copied for later resampling before the decoder's buffer is freed.
    pixels_[info.id] = {w, h, {pixels, pixels + size_t(w) * size_t(h) * 4}};
    stbi_image_free(pixels);
    return info;
  }
  if (log_) log_("texture '" + name + "': " + problem);
  return white_;
}

}  // namespace mp::render
