#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mp::render {

// Needs i < s.size(). At least one byte is consumed even for broken input, so a loop over a string
// ends. For the bytes C3 A9, the lead keeps 3 and the result is 3 << 6 | 0x29 = 0xE9.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i++);
  if (c < 0x80) return c;
  // A continuation byte (0x80 to 0xBF) cannot start a sequence and gives -1. A sequence cut off by
  // the end of the string consumes just its lead byte.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + extra > s.size()) return 0xFFFD;
  // The mask strips the length bits from the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
  // bytes to follow.
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so decoding resumes with it and a valid character after
    // a broken one survives.
    if ((byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

namespace {

struct Item {  // one code point with its look
  uint32_t cp;
  vec4 color;
  float size;
};

// A half-open range of items. The newline or space that ended the line lies in neither this range
// nor the next one.
struct Line {
  size_t begin = 0, end = 0;  // items
  float width = 0;
  float height = 0;  // the largest size on it
};

// Metrics are in baked pixels and scaled to the item's size at the end. Kerning is added only
// between items of equal size, as one scale has to fit both; `next` is null when nothing follows.
float Advance(const FontAtlas& font, const Item& it, const Item* next) {
  float k = it.size / font.bakeSize();
  float a = font.Find(it.cp).advance;
  if (next && next->size == it.size) a += font.Kerning(it.cp, next->cp);
  return a * k;
}

// Breaks items into lines: at '\n', and (when wrapping) at the last space that fits.
std::vector<Line> BreakLines(const FontAtlas& font, const std::vector<Item>& items, float maxWidth,
                             bool wrap, float baseSize) {
  std::vector<Line> lines;
  Line line;
  size_t lastSpace = SIZE_MAX;
  float widthAtSpace = 0;
  // Closes the current line and starts the next at `nextBegin`. A line without items takes the
  // base size as its height, so blank lines still take up room. The remembered space is cleared
  // because it belongs to the closed line.
  auto finish = [&](size_t end, float width, size_t nextBegin) {
    line.end = end;
    line.width = width;
    if (line.height == 0) line.height = baseSize;
    lines.push_back(line);
    line = Line{nextBegin, nextBegin, 0, 0};
    lastSpace = SIZE_MAX;
  };
  float x = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.cp == '\n') {
      finish(i, x, i + 1);
      x = 0;
      continue;
    }
    float adv = Advance(font, it, i + 1 < items.size() ? &items[i + 1] : nullptr);
    // A space never causes a break itself, even beyond the width, and the width noted here leaves
    // it out, so a line broken at it is measured without it.
    if (it.cp == ' ') {
      lastSpace = i;
      widthAtSpace = x;
    } else if (wrap && x + adv > maxWidth + 0.01f && lastSpace != SIZE_MAX) {
      // Re-measure the words after the space onto the next line.
      size_t resume = lastSpace + 1;
      // With a width of 100, a word of 60, a space of 10 and a word of 50, the letter that passes
      // 100 ends the line at the space with width 60. Without a space on the line this branch is
      // not taken, and a long word runs over the edge.
      finish(lastSpace, widthAtSpace, resume);
      x = 0;
      for (size_t j = resume; j < i; ++j) {
        x += Advance(font, items[j], &items[j + 1]);
        line.height = std::max(line.height, items[j].size);
      }
    }
    x += adv;
    line.height = std::max(line.height, it.size);
  }
  // Runs for empty text and after a trailing newline too, so there is at least one line.
  finish(items.size(), x, items.size());
  return lines;
}

}  // namespace

TextBlock LayoutText(const FontAtlas& font, const std::vector<TextRun>& runs, vec2 rectSize,
                     const TextStyle& style) {
  // All runs share one list, so wrapping and kerning carry on across a change of colour.
  std::vector<Item> items;
  for (const TextRun& run : runs)
    for (size_t i = 0; i < run.text.size();)
      items.push_back({NextCodepoint(run.text, i), run.color, style.fontSize});
  TextBlock block;
  std::vector<Line> lines = BreakLines(font, items, rectSize.x, style.wrap, style.fontSize);
  // With a line height of 60 baked pixels, a bake size of 48 and spacing 1, the factor is 1.25,
  // and a line of size 36 takes 45 pixels.
  const float lineFactor = font.lineHeight() / font.bakeSize() * style.lineSpacing;
  float total = 0;
  for (const Line& l : lines) total += l.height * lineFactor;
  // Text taller than the rectangle is not clipped: centred, 120 pixels in a height of 100 start at
  // -10 and stick out equally on both sides.
  float y = style.alignY == 0   ? 0
            : style.alignY == 1 ? (rectSize.y - total) / 2
                                : rectSize.y - total;
  block.size.y = total;
  block.lines = int(lines.size());
  for (const Line& l : lines) {
    float k = l.height / font.bakeSize();
    float baseline = y + font.ascent() * k;
    float x = style.alignX == 0   ? 0
              : style.alignX == 1 ? (rectSize.x - l.width) / 2
                                  : rectSize.x - l.width;
    block.size.x = std::max(block.size.x, l.width);
    for (size_t i = l.begin; i < l.end; ++i) {
      const Item& it = items[i];
      const Glyph& g = font.Find(it.cp);
      float s = it.size / font.bakeSize();
      // A glyph without width adds no quad but still moves x on.
      if (g.size.x > 0) {
        PlacedGlyph pg;
        pg.min = vec2(x, baseline) + g.offset * s;
        pg.max = pg.min + g.size * s;
        pg.uv0 = g.uv0;
        pg.uv1 = g.uv1;
        pg.color = it.color;
        block.glyphs.push_back(pg);
      }
      x += Advance(font, it, i + 1 < l.end ? &items[i + 1] : nullptr);
    }
    y += l.height * lineFactor;
  }
  return block;
}

}  // namespace mp::render

namespace mp::render {

// The alignment counts row by row, three to a row: 5 gives alignX 2 and alignY 1, the right edge
// at mid-height. Values out of range are clamped to the nearest end.
TextStyle StyleFor(TextAlignment alignment, float fontSize) {
  int i = std::clamp(int(alignment), 0, 8);
  TextStyle s;
  s.fontSize = fontSize;
  s.alignX = i % 3;
  s.alignY = i / 3;
  return s;
}

}  // namespace mp::render

namespace mp::render {

bool ScreenQuad(const FontAtlas& font, const PlacedGlyph& g, vec2 origin, ScreenGlyph& out) {
  vec2 size = g.max - g.min, uvSize = g.uv1 - g.uv0;
  float bakedWidth = std::abs(uvSize.x) * float(font.width());
  // Both sizes are divided by below, so empty quads leave here with `out` untouched.
  if (size.x <= 0 || size.y <= 0 || bakedWidth <= 0) return false;
  float screenPerBaked = size.x / bakedWidth;
  // The margin kept around the outline, in baked pixels. At 0.5 screen pixels per baked one it is
  // 3; at 2 it would be 0.75 and is raised to 1.
  float keep = std::max(1.0f, 1.5f / screenPerBaked);
  vec2 trim =
      glm::min(vec2(std::max(0.0f, FontAtlas::kPadding - keep) * screenPerBaked), size * 0.5f);
  // The atlas coordinates shrink in the same proportion as the quad, so the glyph keeps its place
  // and scale on screen.
  vec2 uvTrim = uvSize / size * trim;
  out.min = origin + g.min + trim;
  out.max = origin + g.max - trim;
  out.uv0 = g.uv0 + uvTrim;
  out.uv1 = g.uv1 - uvTrim;
  out.color = g.color;
  // The field falls by 128 / kPadding (of 255) per baked pixel: its slope per screen pixel.
  float fieldPerPixel = 128.0f / FontAtlas::kPadding / 255.0f / screenPerBaked;
  // Drawing at twice the size halves the field's slope per pixel and so doubles the sharpness,
  // which keeps the edge about one pixel wide.
  out.sharpness = 1.0f / fieldPerPixel;
  return true;
}

namespace {

// The field at atlas coordinates `uv`, 0..1, as bilinear sampling with clamped edges reads
// it from the byte texture: texel coordinates with 8 bits of fraction, each step of the
// blend rounded to a byte (as the software renderer filters byte textures; a graphics
// processor's finer filtering differs by about one level).
float FieldAt(const FontAtlas& font, vec2 uv) {
  const int w = font.width(), h = font.height();
  const uint8_t* px = font.pixels().data();
  auto axis = [](float c, int n, int& i0, int& i1, int& weight) {
    // Positions are in 1/256 texel, and 128 is the half texel to a centre. For c = 0.25 and n = 64
    // this gives 4096 - 128 = 3968: texel 15 with weight 128, halfway to texel 16. At c = 0 it is
    // negative, and both neighbours clamp to texel 0.
    int fixed = int(std::floor(c * float(n) * 256.0f)) - 128;  // to the texel centres
    weight = fixed & 255;
    i0 = std::clamp(fixed >> 8, 0, n - 1);
    i1 = std::clamp((fixed >> 8) + 1, 0, n - 1);
  };
  int x0, x1, fx, y0, y1, fy;
  axis(uv.x, w, x0, x1, fx);
  axis(uv.y, h, y0, y1, fy);
  auto at = [&](int tx, int ty) { return int(px[size_t(ty) * size_t(w) + size_t(tx)]); };
  auto lerp = [](int a, int b, int weight) { return a + (((b - a) * weight + 128) >> 8); };
  int top = lerp(at(x0, y0), at(x1, y0), fx), bottom = lerp(at(x0, y1), at(x1, y1), fx);
  return float(lerp(top, bottom, fy)) / 255.0f;
}

// A colour as a vertex colour holds it: each channel rounded to a byte.
vec4 AsBytes(vec4 c) {
  return glm::floor(glm::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f) / 255.0f;
}

}  // namespace

LabelPixels BakeLabel(const FontAtlas& font, const std::vector<ScreenGlyph>& glyphs) {
  LabelPixels out;
  vec2 lo(1e9f), hi(-1e9f);
  for (const ScreenGlyph& g : glyphs) {
    if (g.color.a <= 0) continue;
    lo = glm::min(lo, g.min);
    hi = glm::max(hi, g.max);
  }
  if (lo.x >= hi.x || lo.y >= hi.y) return out;
  out.origin = glm::ivec2(glm::floor(lo));
  out.size = glm::ivec2(glm::ceil(hi)) - out.origin;
  const size_t w = size_t(out.size.x), h = size_t(out.size.y);
  // Premultiplied colour and alpha, each glyph blended over the ones before it.
  std::vector<vec4> sum(w * h, vec4(0));
  for (const ScreenGlyph& g : glyphs) {
    if (g.color.a <= 0) continue;
    const vec4 color = AsBytes(g.color);
    const vec2 uvPerPixel = (g.uv1 - g.uv0) / (g.max - g.min);
    // The pixels whose centres lie in the quad (min inclusive, max exclusive).
    const glm::ivec2 from = glm::ivec2(glm::ceil(g.min - 0.5f)) - out.origin;
    const glm::ivec2 to = glm::ivec2(glm::ceil(g.max - 0.5f)) - out.origin;
    for (int y = std::max(from.y, 0); y < std::min(to.y, out.size.y); ++y)
      for (int x = std::max(from.x, 0); x < std::min(to.x, out.size.x); ++x) {
        vec2 centre = vec2(out.origin + glm::ivec2(x, y)) + 0.5f;
        float d = FieldAt(font, g.uv0 + (centre - g.min) * uvPerPixel);
        float a = color.a * std::clamp((d - FontAtlas::kEdge) * g.sharpness + 0.5f, 0.0f, 1.0f);
        if (a <= 0) continue;  // outside the glyph: the pixel stays as it is
        vec4& s = sum[size_t(y) * w + size_t(x)];
        s = vec4(vec3(color) * a, a) + s * (1 - a);
      }
  }
  // Cropped to the pixels that show: every one drawn costs a blend.
  // Rounded half away from zero, as std::lround does, for the 0..1 of a channel: in double,
  // where adding the half is exact.
  auto byte = [](float v) { return static_cast<unsigned char>(double(v * 255.0f) + 0.5); };
  glm::ivec2 first(out.size), last(-1);
  for (int y = 0; y < out.size.y; ++y)
    for (int x = 0; x < out.size.x; ++x)
      if (sum[size_t(y) * w + size_t(x)].a * 255.0f >= 0.5f) {  // a byte above 0
        first = glm::min(first, glm::ivec2(x, y));
        last = glm::max(last, glm::ivec2(x, y));
      }
  if (last.x < 0) return {};
  out.origin += first;
  out.size = last - first + 1;
  out.rgba.resize(size_t(out.size.x) * size_t(out.size.y) * 4);
  unsigned char* to = out.rgba.data();
  for (int y = first.y; y <= last.y; ++y)
    for (int x = first.x; x <= last.x; ++x, to += 4) {
      const vec4& s = sum[size_t(y) * w + size_t(x)];
      vec3 straight = s.a > 0 ? vec3(s) / s.a : vec3(0);
      for (int c = 0; c < 3; ++c) to[c] = byte(std::min(straight[c], 1.0f));
      to[3] = byte(s.a);
    }
  return out;
}

}  // namespace mp::render
