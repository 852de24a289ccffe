/*
 * Checks how mp::ParseHtmlColour turns colour text into channel values and reports failure. Good
 * text must return true and fill all four channels, with alpha 1 when two digits are missing. Bad
 * text must return false without touching the output.
 */
#include <gtest/gtest.h>

#include "engine/ui/ui.h"

namespace {

using mp::vec4;

TEST(UiColour, ParsesSixAndEightDigitsInEitherCase) {
  struct Case {
    const char* text;
    vec4 expected;
  };
  const Case cases[] = {
      {"#FF0000", {1, 0, 0, 1}},
      {"#00ff00", {0, 1, 0, 1}},
      {"#0000FF80", {0, 0, 1, 128 / 255.0f}},
      {"#12abEF", {0x12 / 255.0f, 0xab / 255.0f, 0xef / 255.0f, 1}},
      {"#FFFFFF00", {1, 1, 1, 0}},
      {"#000000", {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // Starting at -1, outside the valid range, makes a channel that the parser forgot to write
    // fail the comparison.
    vec4 out(-1);
    EXPECT_TRUE(mp::ParseHtmlColour(c.text, out)) << c.text;
    for (int i = 0; i < 4; ++i)
      EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.text << " channel " << i;
  }
}

TEST(UiColour, RefusesBadTextAndLeavesTheColourAlone) {
  const char* bad[] = {
      "",         "#",        "FF0000",    "FF000000",    // no '#'
      "#FFF",     "#FFFF",    "#FF0000F",  "#FF0000000",  // wrong lengths
      "#GG0000",  "#FF00 0",  "#ff00zz80", "#-10000",     // bad digits
      "##FF0000", " #FF0000", "#FF0000 ",
  };
  for (const char* text : bad) {
    // Four different values reveal a partial write, even for text whose first digits are valid.
    vec4 out(0.25f, 0.5f, 0.75f, 1);
    EXPECT_FALSE(mp::ParseHtmlColour(text, out)) << '"' << text << '"';
    EXPECT_EQ(out, vec4(0.25f, 0.5f, 0.75f, 1)) << '"' << text << '"';
  }
}

}  // namespace
