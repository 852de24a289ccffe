#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cstdint>

namespace mp::render {

uint32_t NextCodepoint(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i++);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + extra > s.size()) return 0xFFFD;
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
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

struct Line {
  size_t begin = 0, end = 0;  // items
  float width = 0;
  float height = 0;  // the largest size on it
};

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
    if (it.cp == ' ') {
      lastSpace = i;
      widthAtSpace = x;
    } else if (wrap && x + adv > maxWidth + 0.01f && lastSpace != SIZE_MAX) {
      // Re-measure the words after the space onto the next line.
      size_t resume = lastSpace + 1;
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
  finish(items.size(), x, items.size());
  return lines;
}

}  // namespace

TextBlock LayoutText(const FontAtlas& font, const std::vector<TextRun>& runs, vec2 rectSize,
                     const TextStyle& style) {
  std::vector<Item> items;
  for (const TextRun& run : runs)
    for (size_t i = 0; i < run.text.size();)
      items.push_back({NextCodepoint(run.text, i), run.color, style.fontSize});
  TextBlock block;
  std::vector<Line> lines = BreakLines(font, items, rectSize.x, style.wrap, style.fontSize);
  const float lineFactor = font.lineHeight() / font.bakeSize() * style.lineSpacing;
  float total = 0;
  for (const Line& l : lines) total += l.height * lineFactor;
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

TextStyle StyleFor(TextAlignment alignment, float fontSize) {
  int i = std::clamp(int(alignment), 0, 8);
  TextStyle s;
  s.fontSize = fontSize;
  s.alignX = i % 3;
  s.alignY = i / 3;
  return s;
}

}  // namespace mp::render
