// Text placed from the shipped font: colour runs keep their colours, alignment moves the
// lines, long text wraps at spaces, line breaks stack lines, sizes scale the glyphs, and
// UTF-8 is read by code point.
#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include "engine/core/AssetFiles.h"
#include "engine/render/TextureCache.h"

namespace mp::render {
namespace {

// The atlas is loaded on the first call and kept in a function-local static, so the cases share
// one font. The lambda lets the load check its result as part of that initialisation.
const FontAtlas& Font() {
  static std::shared_ptr<const FontAtlas> font = [] {
    std::string error;
    auto f =
        FontAtlas::Shared(std::string(MAGPILE_ASSETS_DIR) + "/fonts/DejaVuSans.ttf", 36, error);
    EXPECT_TRUE(f) << error;
    return f;
  }();
  return *font;
}

std::vector<TextRun> Plain(const std::string& s) {
  return {TextRun{s, vec4(1)}};
}

// The start value 1e9 lies beyond any layout here, so the first glyph replaces it. A block without
// glyphs gives 1e9 back.
float Left(const TextBlock& b) {
  float x = 1e9f;
  for (auto& g : b.glyphs) x = std::min(x, g.min.x);
  return x;
}
float Right(const TextBlock& b) {
  float x = -1e9f;
  for (auto& g : b.glyphs) x = std::max(x, g.max.x);
  return x;
}

TEST(TextLayout, RunsKeepTheirColoursInOrder) {
  // The tags make no glyphs, so four letters give four. The "c" lies outside both tags and takes
  // the base colour, the vec4(1) passed as second argument.
  auto runs = ParseRichText("<color=#FF0000>ab</color>c<color=#00FF00>d</color>", vec4(1));
  TextBlock b = LayoutText(Font(), runs, {500, 100}, TextStyle{});
  ASSERT_EQ(b.glyphs.size(), 4u);
  EXPECT_EQ(b.glyphs[0].color, vec4(1, 0, 0, 1));
  EXPECT_EQ(b.glyphs[1].color, vec4(1, 0, 0, 1));
  EXPECT_EQ(b.glyphs[2].color, vec4(1));
  EXPECT_EQ(b.glyphs[3].color, vec4(0, 1, 0, 1));
  for (size_t i = 1; i < b.glyphs.size(); ++i) EXPECT_GT(b.glyphs[i].min.x, b.glyphs[i - 1].min.x);
}

TEST(TextLayout, AlignmentPlacesTheLineInTheRectangle) {
  const vec2 rect{500, 200};
  struct Case {
    TextAlignment a;
    int x, y;  // 0 start, 1 centre, 2 end
  };
  // Between them the five cases use start, centre and end on both axes.
  for (Case c : {Case{TextAlignment::TopLeft, 0, 0}, Case{TextAlignment::Center, 1, 1},
                 Case{TextAlignment::BottomRight, 2, 2}, Case{TextAlignment::Left, 0, 1},
                 Case{TextAlignment::Top, 1, 0}}) {
    TextBlock b = LayoutText(Font(), Plain("Junk"), rect, StyleFor(c.a, 40));
    float left = Left(b), right = Right(b);
    float top = 1e9f, bottom = -1e9f;
    for (auto& g : b.glyphs) top = std::min(top, g.min.y), bottom = std::max(bottom, g.max.y);
    float cx = (left + right) / 2, cy = (top + bottom) / 2;
    std::string what = EnumNames(c.a)[int(c.a)];
    // The case's x and y pick which edge is compared with which target. Top is {1, 0}: gotX[1],
    // the middle of the text, is held against 250, and gotY[0], its top, against 0.
    const float wantX[] = {0, rect.x / 2, rect.x}, gotX[] = {left, cx, right};
    const float wantY[] = {0, rect.y / 2, rect.y}, gotY[] = {top, cy, bottom};
    // Glyph boxes carry the distance field's margin (6 baked pixels) around the ink, and
    // the line box has room above the capitals.
    EXPECT_NEAR(gotX[c.x], wantX[c.x], 12) << what;
    EXPECT_NEAR(gotY[c.y], wantY[c.y], 20) << what;
  }
}

TEST(TextLayout, LongTextWrapsAtSpacesAndLineBreaksStack) {
  TextStyle s = StyleFor(TextAlignment::TopLeft, 30);
  TextBlock one = LayoutText(Font(), Plain("magnet crane shredder"), {1000, 400}, s);
  EXPECT_EQ(one.lines, 1);
  TextBlock wrapped = LayoutText(Font(), Plain("magnet crane shredder"), {150, 400}, s);
  // At this size 150 units hold one of the three words but not two, so each word gets its own
  // line.
  EXPECT_EQ(wrapped.lines, 3);
  EXPECT_LE(Right(wrapped), 150 + 2);
  EXPECT_GT(wrapped.size.y, 2.5f * one.size.y);
  TextBlock broken = LayoutText(Font(), Plain("a\nb"), {1000, 400}, s);
  EXPECT_EQ(broken.lines, 2);
  // The line break moves the pen but makes no glyph: three characters, two glyphs.
  ASSERT_EQ(broken.glyphs.size(), 2u);
  // The boxes include the margin around the ink, so those of neighbouring lines may overlap a
  // little. The 5 allows for that.
  EXPECT_GT(broken.glyphs[1].min.y, broken.glyphs[0].max.y - 5) << "the second line is below";
  s.wrap = false;
  EXPECT_EQ(LayoutText(Font(), Plain("magnet crane shredder"), {150, 400}, s).lines, 1);
}

TEST(TextLayout, FontSizeScalesTheGlyphs) {
  TextBlock small =
      LayoutText(Font(), Plain("M"), {500, 500}, StyleFor(TextAlignment::TopLeft, 20));
  TextBlock big = LayoutText(Font(), Plain("M"), {500, 500}, StyleFor(TextAlignment::TopLeft, 80));
  ASSERT_EQ(small.glyphs.size(), 1u);
  ASSERT_EQ(big.glyphs.size(), 1u);
  float ws = small.glyphs[0].max.x - small.glyphs[0].min.x,
        wb = big.glyphs[0].max.x - big.glyphs[0].min.x;
  // 80 / 20 = 4. The measured boxes include the margin around the ink, so the ratio holds only if
  // the margin scales with the font size too.
  EXPECT_NEAR(wb / ws, 4, 0.05);
}

TEST(TextLayout, Utf8IsReadByCodePoint) {
  struct Case {
    const char* text;
    std::vector<uint32_t> cps;
  };
  // C3 A9 decodes as (0x03 << 6) | 0x29 = 0xE9. A lead byte without its followers gives U+FFFD and
  // uses up only itself: in E2 28 A1 the 0x28 is read again as a character of its own, and the
  // stray A1 becomes a second U+FFFD.
  for (const Case& c : {Case{"a\xC3\xA9", {'a', 0xE9}}, Case{"\xE2\x82\xAC", {0x20AC}},
                        Case{"\xF0\x9F\x98\x80", {0x1F600}}, Case{"\xC3", {0xFFFD}},
                        Case{"\xE2\x28\xA1", {0xFFFD, 0x28, 0xFFFD}}}) {
    std::string_view s(c.text);
    std::vector<uint32_t> got;
    // NextCodepoint moves i on by itself, so the loop has no increment. It must advance on
    // malformed bytes too, or the loop would not end.
    for (size_t i = 0; i < s.size();) got.push_back(NextCodepoint(s, i));
    EXPECT_EQ(got, c.cps) << c.text;
  }
  // A character the font lacks shows as '?', not as nothing.
  EXPECT_EQ(LayoutText(Font(), Plain("\xF0\x9F\x98\x80"), {500, 100}, TextStyle{}).glyphs.size(),
            1u);
}

// A label's baked pixels: one glyph in its colour, cropped to what shows; a second glyph
// over it blends as drawing it after the first would; a see-through colour shows nothing.
TEST(TextLayout, BakedLabelsBlendTheirGlyphsInOrder) {
  TextBlock block = LayoutText(Font(), Plain("H"), {100, 100}, TextStyle{60});
  ASSERT_EQ(block.glyphs.size(), 1u);
  ScreenGlyph red, green;
  // The fractional position puts the quad's edges between pixels, which is why the bounds below
  // are rounded outwards with floor and ceil.
  ASSERT_TRUE(ScreenQuad(Font(), block.glyphs[0], {10.25f, 20.5f}, red));
  red.color = {1, 0, 0, 1};
  green = red;
  green.color = {0, 1, 0, 0.5f};
  LabelPixels one = BakeLabel(Font(), {red});
  ASSERT_FALSE(one.rgba.empty());
  EXPECT_TRUE(glm::all(glm::greaterThanEqual(vec2(one.origin), glm::floor(red.min))));
  EXPECT_TRUE(glm::all(glm::lessThanEqual(vec2(one.origin + one.size), glm::ceil(red.max))));
  // Pixels are stored row by row, four bytes each, with alpha as the fourth.
  auto alpha = [](const LabelPixels& p, int x, int y) {
    return int(p.rgba[(size_t(y) * size_t(p.size.x) + size_t(x)) * 4 + 3]);
  };
  // The H's left stroke, half way down: solid; its middle above the bar: clear.
  int mid = one.size.y / 4, solid = -1;
  for (int x = 0; x < one.size.x / 3 && solid < 0; ++x)
    if (alpha(one, x, mid) == 255) solid = x;
  // Without a solid pixel the column stays -1, which must not reach the index below.
  ASSERT_GE(solid, 0);
  EXPECT_EQ(alpha(one, one.size.x / 2, mid), 0);
  const unsigned char* texel = &one.rgba[(size_t(mid) * size_t(one.size.x) + size_t(solid)) * 4];
  EXPECT_EQ(glm::ivec4(texel[0], texel[1], texel[2], texel[3]), glm::ivec4(255, 0, 0, 255));

  LabelPixels two = BakeLabel(Font(), {red, green});
  // Both glyphs share one quad, so the crop is the same and (solid, mid) still names the same
  // pixel. Were the sizes to differ, the index below would point elsewhere.
  ASSERT_EQ(two.size, one.size);
  texel = &two.rgba[(size_t(mid) * size_t(two.size.x) + size_t(solid)) * 4];
  // An alpha of 0.5 becomes 128, so red keeps 255 - 128 = 127 and green adds 128, while the alpha
  // stays full.
  EXPECT_EQ(glm::ivec4(texel[0], texel[1], texel[2], texel[3]), glm::ivec4(127, 128, 0, 255))
      << "half green (128 of 255) over red";
  LabelPixels under = BakeLabel(Font(), {green});
  texel = &under.rgba[(size_t(mid) * size_t(under.size.x) + size_t(solid)) * 4];
  // The colour is not multiplied by its alpha: green stays 255 and only the fourth byte drops to
  // 128.
  EXPECT_EQ(glm::ivec4(texel[0], texel[1], texel[2], texel[3]), glm::ivec4(0, 255, 0, 128))
      << "alone, half see-through";
  green.color.a = 0;
  EXPECT_TRUE(BakeLabel(Font(), {green}).rgba.empty());
}

// Dots are fine inside a part of the name, as in "tyre.png", but a part that is "." or ".." is
// refused, as are empty parts, a leading or trailing slash, backslashes and colons.
TEST(TextureNames, OnlyPlainNamesInsideTheFolder) {
  for (const char* ok : {"belt", "ui/button_green", "tyre.png", "a-b_c.d"})
    EXPECT_TRUE(IsSafeAssetName(ok)) << ok;
  for (const char* bad :
       {"", "/etc/passwd", "../x", "ui/../../x", "a//b", "./a", "a\\b", "c:x", "ui/"})
    EXPECT_FALSE(IsSafeAssetName(bad)) << bad;
}

}  // namespace
}  // namespace mp::render
