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
  // One axis's taps: the two source texels (first channel's offset) and the weight of the
  // second.
  struct Tap {
    size_t i0, i1;
    float f;
  };
  auto taps = [](int n, int sn, size_t stride) {
    std::vector<Tap> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      float x = (float(i) + 0.5f) * float(sn) / float(n) - 0.5f;
      float x0 = std::floor(x);
      out[size_t(i)] = {size_t(std::clamp(int(x0), 0, sn - 1)) * stride,
                        size_t(std::clamp(int(x0) + 1, 0, sn - 1)) * stride, x - x0};
    }
    return out;
  };
  const std::vector<Tap> across = taps(w, sw, 4), down = taps(h, sh, size_t(sw) * 4);
  std::vector<unsigned char> out(size_t(w) * size_t(h) * 4);
  unsigned char* o = out.data();
  for (const Tap& ty : down) {
    const unsigned char* row0 = src + ty.i0;
    const unsigned char* row1 = src + ty.i1;
    for (const Tap& tx : across)
      for (size_t c = 0; c < 4; ++c) {
        const float a = row0[tx.i0 + c], b = row0[tx.i1 + c];
        const float d = row1[tx.i0 + c], e = row1[tx.i1 + c];
        const float top = a + (b - a) * tx.f;
        const float bottom = d + (e - d) * tx.f;
        // Rounded half away from zero, as std::lround does for these (never negative)
        // values: in double, where adding the half is exact.
        *o++ = static_cast<unsigned char>(double(top + (bottom - top) * ty.f) + 0.5);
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

TextureCache::~TextureCache() {
  for (auto& [name, t] : textures_)
    if (t.id != white_.id) glDeleteTextures(1, &t.id);
  for (auto& [key, s] : sized_) Release(s.texture);
  for (Atlas& a : atlases_) glDeleteTextures(1, &a.id);
  if (spareAtlas_) glDeleteTextures(1, &spareAtlas_);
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
  for (auto s = sized_.lower_bound(uint64_t(id) << 32);
       s != sized_.end() && s->first >> 32 == id;) {
    Release(s->second.texture);
    s = sized_.erase(s);
  }
}

const TextureInfo* TextureCache::Resampled(std::string_view name, glm::ivec2 size, int frame) {
  if (size.x <= 0 || size.y <= 0 || size.x > 4096 || size.y > 4096) return nullptr;
  const unsigned id = Get(name).id;
  auto source = pixels_.find(id);
  if (id == white_.id || source == pixels_.end()) return nullptr;
  auto [at, added] =
      sized_.try_emplace(uint64_t(id) << 32 | uint64_t(size.x) << 16 | uint64_t(size.y));
  Sized& s = at->second;
  const bool askedLastFrame = !added && s.lastAsked == frame - 1;
  s.lastAsked = frame;
  if (s.texture.id) return &s.texture;
  if (!askedLastFrame) return nullptr;
  const Pixels& p = source->second;
  auto rgba = Bilinear(p.width, p.height, p.rgba.data(), size.x, size.y);
  s.texture = PutPixelExact(size.x, size.y, rgba.data());
  return &s.texture;
}

TextureInfo TextureCache::PutPixelExact(int w, int h, const unsigned char* rgba) {
  TextureInfo t{0, w, h, AllOpaque(w, h, rgba)};
  if (!PlaceInAtlas(w, h, rgba, t)) t.id = Upload(w, h, rgba, false);
  return t;
}

bool TextureCache::PlaceInAtlas(int w, int h, const unsigned char* rgba, TextureInfo& out) {
  if (w > kAtlasSize / 2 || h > kAtlasSize / 2) return false;  // big ones alone
  if (!atlases_.empty() && PlaceIn(int(atlases_.size()) - 1, w, h, rgba, out)) return true;
  if (int(atlases_.size()) >= kMaxAtlases) return false;
  // The next atlas is the spare one, made beside the first: making an atlas's texture
  // costs a software renderer a frame's time (it clears its 4 MB), so it is not done in
  // the frame that fills the last one. An atlas emptied later becomes the spare again.
  const bool first = atlases_.empty();
  atlases_.push_back({spareAtlas_ ? spareAtlas_ : MakeAtlasTexture()});
  spareAtlas_ = first ? MakeAtlasTexture() : 0;
  return PlaceIn(int(atlases_.size()) - 1, w, h, rgba, out);
}

unsigned TextureCache::MakeAtlasTexture() {
  unsigned id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return id;
}

bool TextureCache::PlaceIn(int atlas, int w, int h, const unsigned char* rgba, TextureInfo& out) {
  constexpr int kSide = kAtlasSize;
  Atlas& a = atlases_[size_t(atlas)];
  // An emptied atlas starts over (images are forgotten in bulk, by age).
  if (a.placed == 0) a.x = a.y = a.rowHeight = 0;
  if (a.x + w > kSide) {
    a.x = 0;
    a.y += a.rowHeight;
    a.rowHeight = 0;
  }
  if (a.y + h > kSide) return false;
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
  ++a.placed;
  return true;
}

void TextureCache::Release(const TextureInfo& t) {
  if (!t.id) return;
  auto a =
      std::find_if(atlases_.begin(), atlases_.end(), [&](const Atlas& x) { return x.id == t.id; });
  if (a == atlases_.end()) {
    glDeleteTextures(1, &t.id);
    return;
  }
  // A full atlas goes once emptied (kept as the spare while there is none); the one being
  // filled starts over when next used.
  if (--a->placed == 0 && a + 1 != atlases_.end()) {
    if (spareAtlas_)
      glDeleteTextures(1, &a->id);
    else
      spareAtlas_ = a->id;
    atlases_.erase(a);
  }
}

void TextureCache::ForgetResampledBefore(int frame) {
  for (auto s = sized_.begin(); s != sized_.end();) {
    if (s->second.lastAsked >= frame) {
      ++s;
      continue;
    }
    Release(s->second.texture);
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
