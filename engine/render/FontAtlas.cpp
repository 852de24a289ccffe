/*
 * Bakes a TrueType file into one distance-field image plus a table of glyph metrics, then answers
 * lookups from them. Load does all the baking and packing; Find afterwards only reads the table,
 * while Kerning still asks the font data. Shared puts a process-wide cache in front of Load.
 */
#include "engine/render/FontAtlas.h"

#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

namespace mp::render {

// The parsed info points into `bytes`, so the two live together and `bytes` must not change after
// stbtt_InitFont. Kerning needs both for as long as the atlas exists.
struct FontAtlas::FontData {
  std::vector<unsigned char> bytes;
  stbtt_fontinfo info{};
};

namespace {

constexpr int kPadding = FontAtlas::kPadding;
constexpr int kAtlasSize = 1024;

// Skips the control codes 127 to 159. The order is also the packing order, so if the atlas fills
// up, the symbols at the end are lost first.
std::vector<uint32_t> Codepoints() {
  std::vector<uint32_t> cps;
  for (uint32_t c = 32; c < 127; ++c) cps.push_back(c);
  for (uint32_t c = 160; c < 256; ++c) cps.push_back(c);
  for (uint32_t c : {0x20AC, 0x2022, 0x2026, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2190,
                     0x2191, 0x2192, 0x2193, 0x2605, 0x2713})
    cps.push_back(c);
  return cps;
}

}  // namespace

// Defined here because destroying `font_` needs the complete FontData.
FontAtlas::~FontAtlas() = default;

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::string& ttfPath, float bakeSize,
                                           std::string& error) {
  std::ifstream in(ttfPath, std::ios::binary);
  if (!in) {
    error = "font " + ttfPath + ": cannot open";
    return nullptr;
  }
  auto atlas = std::unique_ptr<FontAtlas>(new FontAtlas());
  atlas->font_ = std::make_unique<FontData>();
  auto& bytes = atlas->font_->bytes;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  stbtt_fontinfo& info = atlas->font_->info;
  // The empty check must run first, as the calls after it read from the buffer.
  if (bytes.empty() ||
      !stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0))) {
    error = "font " + ttfPath + ": not a TrueType font";
    return nullptr;
  }
  atlas->bakeSize_ = bakeSize;
  // Converts font units to baked pixels: with 2048 units per em and a bake size of 48, an advance
  // of 1024 units becomes 24 pixels.
  atlas->scale_ = stbtt_ScaleForMappingEmToPixels(&info, bakeSize);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  atlas->ascent_ = ascent * atlas->scale_;
  atlas->descent_ = descent * atlas->scale_;
  atlas->lineGap_ = gap * atlas->scale_;
  atlas->width_ = atlas->height_ = kAtlasSize;
  atlas->pixels_.assign(size_t(kAtlasSize) * kAtlasSize, 0);

  // Shelf packing, row by row: glyphs of one font are of similar heights.
  int x = 1, y = 1, rowHeight = 0;
  // The outline is stored as 128 and the value falls by about 21.3 per pixel outwards, so it is 64
  // at 3 pixels and reaches 0 at 6, just where the padding ends.
  const float onEdge = 128, distScale = 128.0f / kPadding;
  for (uint32_t cp : Codepoints()) {
    int glyph = stbtt_FindGlyphIndex(&info, int(cp));
    // Index 0 means the font lacks the character; leaving it out of the table lets Find fall back.
    // Space is kept regardless.
    if (glyph == 0 && cp != ' ') continue;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
    Glyph g;
    g.advance = advance * atlas->scale_;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf =
        stbtt_GetGlyphSDF(&info, atlas->scale_, glyph, kPadding, static_cast<unsigned char>(onEdge),
                          distScale, &w, &h, &xoff, &yoff);
    // A glyph without an outline, such as a space, has no bitmap but is still stored, with its
    // advance and an empty quad.
    if (sdf) {
      // The spare pixel keeps neighbours from bleeding into each other under filtering. At x =
      // 1000 a glyph 30 wide would need 1031, so it starts a new row.
      if (x + w + 1 > kAtlasSize) {
        x = 1;
        y += rowHeight + 1;
        rowHeight = 0;
      }
      if (y + h + 1 > kAtlasSize) {
        stbtt_FreeSDF(sdf, nullptr);
        break;  // full: the rest fall back to '?'
      }
      // Copied row by row because the bitmap is `w` bytes wide and the atlas 1024.
      for (int r = 0; r < h; ++r)
        std::copy_n(sdf + r * w, w, atlas->pixels_.data() + size_t(y + r) * kAtlasSize + x);
      stbtt_FreeSDF(sdf, nullptr);
      g.offset = vec2(xoff, yoff);
      g.size = vec2(w, h);
      g.uv0 = vec2(x, y) / float(kAtlasSize);
      g.uv1 = vec2(x + w, y + h) / float(kAtlasSize);
      x += w + 1;
      rowHeight = std::max(rowHeight, h);
    }
    atlas->glyphs_[cp] = g;
  }
  auto q = atlas->glyphs_.find('?');
  // If '?' was not baked, `missing_` stays an empty glyph with no advance.
  if (q != atlas->glyphs_.end()) atlas->missing_ = q->second;
  return atlas;
}

std::shared_ptr<const FontAtlas> FontAtlas::Shared(const std::string& ttfPath, float bakeSize,
                                                   std::string& error) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, float>, std::shared_ptr<const FontAtlas>> baked;
  // Held through the bake, so threads asking for the same font wait for one result instead of
  // baking twice.
  std::lock_guard lock(mutex);
  auto& slot = baked[{ttfPath, bakeSize}];
  // A failed load leaves the slot null, so the next call tries again. On a hit `error` is left
  // untouched.
  if (!slot) slot = Load(ttfPath, bakeSize, error);
  return slot;
}

// The reference points into this atlas and is valid only while it lives.
const Glyph& FontAtlas::Find(uint32_t codepoint) const {
  auto it = glyphs_.find(codepoint);
  return it == glyphs_.end() ? missing_ : it->second;
}

float FontAtlas::Kerning(uint32_t left, uint32_t right) const {
  return stbtt_GetCodepointKernAdvance(&font_->info, int(left), int(right)) * scale_;
}

}  // namespace mp::render
