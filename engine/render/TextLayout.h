// Text layout: a label's coloured runs (Text::Runs() splits `<color=#RRGGBB>` spans) placed
// as glyph quads inside a rectangle, with alignment and word wrap. Pure CPU over a
// FontAtlas; the interface renderer draws the result.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/FontAtlas.h"
#include "engine/ui/Text.h"

namespace mp::render {

// Where the lines sit in the rectangle: 0 start (left / top), 1 centre, 2 end.
struct TextStyle {
  float fontSize = 36;  // pixels per em
  int alignX = 1;
  int alignY = 1;
  bool wrap = true;  // break lines at spaces to fit the width
  float lineSpacing = 1;
};

// The style for a Text alignment (TopLeft .. BottomRight).
TextStyle StyleFor(TextAlignment alignment, float fontSize);

struct PlacedGlyph {
  vec2 min{0}, max{0};  // pixels from the rectangle's top left, y down
  vec2 uv0{0}, uv1{0};
  vec4 color{1};
};

struct TextBlock {
  std::vector<PlacedGlyph> glyphs;
  vec2 size{0};  // the laid-out text's extent
  int lines = 0;
};

TextBlock LayoutText(const FontAtlas& font, const std::vector<TextRun>& runs, vec2 rectSize,
                     const TextStyle& style);

// Next code point of UTF-8 text at `i` (advanced); U+FFFD for a broken sequence.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace mp::render
