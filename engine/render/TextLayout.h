// Text layout: a label's coloured runs (Text::Runs() splits `<color=#RRGGBB>` spans) placed
// as glyph quads inside a rectangle, with alignment and word wrap; and the pixels a laid-out
// label covers on screen, baked on the CPU as the screen text shader draws them. Pure CPU
// over a FontAtlas; the interface renderer draws the result.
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

// A glyph's quad as the interface draws it on screen: trimmed to its outline and a little
// of the distance field around it (1.5 screen pixels, at least one baked one), since the
// rest of the field draws nothing but costs a blended fetch for every pixel.
struct ScreenGlyph {
  vec2 min{0}, max{0};  // screen pixels
  vec2 uv0{0}, uv1{0};  // atlas coordinates at min and max
  vec4 color{1};
  // The field's slope in alpha per field unit (0..1) at this size: about one screen pixel
  // of edge. Alpha is clamp((field - FontAtlas::kEdge) * sharpness + 0.5, 0, 1).
  float sharpness = 0;
};
// `glyph` placed with its rectangle's top left at `origin`; false when it covers nothing.
bool ScreenQuad(const FontAtlas& font, const PlacedGlyph& glyph, vec2 origin, ScreenGlyph& out);

// A label's glyphs as whole screen pixels: RGBA8, top row first, straight alpha, `size`
// pixels from `origin`; drawn over a picture with the usual alpha blending it gives what
// drawing each glyph in turn gives there (the field sampled bilinear at each pixel's centre,
// colours rounded to bytes as vertex colours are). Empty when nothing shows.
struct LabelPixels {
  glm::ivec2 origin{0}, size{0};
  std::vector<unsigned char> rgba;
};
LabelPixels BakeLabel(const FontAtlas& font, const std::vector<ScreenGlyph>& glyphs);

// Next code point of UTF-8 text at `i` (advanced); U+FFFD for a broken sequence.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace mp::render
