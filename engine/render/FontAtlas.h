// FontAtlas: one TrueType font baked once (stb_truetype) into a single-channel signed
// distance field atlas, so one bake serves every font size. CPU side only: the Renderer
// uploads `pixels`. Metrics are in baked pixels; scale by fontSize / bakeSize.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"

namespace mp::render {

struct Glyph {
  float advance = 0;    // pen advance
  vec2 offset{0};       // quad's top left from the pen on the baseline (y down)
  vec2 size{0};         // quad size
  vec2 uv0{0}, uv1{0};  // atlas coordinates, top left and bottom right
};

class FontAtlas {
 public:
  // Bakes Latin-1 and a few symbols from a .ttf file; nullptr (and `error`) when unreadable.
  static std::unique_ptr<FontAtlas> Load(const std::string& ttfPath, float bakeSize,
                                         std::string& error);
  // The same, baked once per process for each (file, size) and shared after that.
  static std::shared_ptr<const FontAtlas> Shared(const std::string& ttfPath, float bakeSize,
                                                 std::string& error);
  ~FontAtlas();

  float bakeSize() const { return bakeSize_; }
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  // negative, below the baseline
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  // The glyph of a code point, or of '?' when the font has none.
  const Glyph& Find(uint32_t codepoint) const;
  float Kerning(uint32_t left, uint32_t right) const;

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }  // top row first
  // The distance-field value on a glyph's outline, 0..1.
  static constexpr float kEdge = 128.0f / 255.0f;
  // Baked pixels of distance field around each glyph's outline box.
  static constexpr int kPadding = 6;

 private:
  FontAtlas() = default;
  struct FontData;
  std::unique_ptr<FontData> font_;
  float bakeSize_ = 0, scale_ = 0, ascent_ = 0, descent_ = 0, lineGap_ = 0;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  Glyph missing_;
};

}  // namespace mp::render
