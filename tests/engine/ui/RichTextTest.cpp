/*
 * Checks the splitting of text with colour tags into runs of one colour. Parsing starts from a
 * base colour, opening tags nest, and a closing tag returns to the colour outside it. Text gives
 * its base through its color field and offers both the runs and the plain text.
 */
#include <gtest/gtest.h>

#include "engine/ui/ui.h"

namespace {

using mp::TextRun;
using mp::vec4;

const vec4 kBase{1, 1, 1, 1};
const vec4 kRed{1, 0, 0, 1};
const vec4 kGreen{0, 1, 0, 1};
const vec4 kBlue{0, 0, 1, 1};

// The closing tag in the nested case brings back red, not the base colour, so the parser has to
// remember the outer spans. Empty spans leave no run at all, and a rejected opening tag also
// leaves its closing tag in the text.
TEST(UiRichText, SplitsColourSpansIntoRuns) {
  struct Case {
    const char* text;
    std::vector<TextRun> runs;
  };
  const Case cases[] = {
      {"plain", {{"plain", kBase}}},
      {"", {}},
      {"a<color=#FF0000>b</color>c", {{"a", kBase}, {"b", kRed}, {"c", kBase}}},
      {"<color=#FF0000>r<color=#00FF00>g</color>r</color>!",
       {{"r", kRed}, {"g", kGreen}, {"r", kRed}, {"!", kBase}}},
      {"<color=#ff000080>half</color>", {{"half", {1, 0, 0, 128 / 255.0f}}}},
      {"<COLOR=\"#0000FF\">q</Color>", {{"q", kBlue}}},
      // Unclosed spans run to the end; adjacent spans of one colour merge.
      {"x<color=#FF0000>y", {{"x", kBase}, {"y", kRed}}},
      {"<color=#FF0000>a</color><color=#FF0000>b</color>", {{"ab", kRed}}},
      {"<color=#FF0000></color>", {}},
      // Anything that is not a colour tag stays in the text.
      {"<b>bold</b>", {{"<b>bold</b>", kBase}}},
      {"x</color>", {{"x</color>", kBase}}},
      {"<color=#ZZ0000>x</color>", {{"<color=#ZZ0000>x</color>", kBase}}},
      {"<color=red>x</color>", {{"<color=red>x</color>", kBase}}},
      {"a < b > c", {{"a < b > c", kBase}}},
      {"1 < 2", {{"1 < 2", kBase}}},
      {"<<color=#00FF00>g</color>", {{"<", kBase}, {"g", kGreen}}},
  };
  for (const Case& c : cases) EXPECT_EQ(mp::ParseRichText(c.text, kBase), c.runs) << c.text;
}

TEST(UiRichText, LabelUsesItsColourOutsideTagsAndStripsThemForPlainText) {
  mp::Text label;
  label.color = kBlue;
  label.SetText("Money: <color=#FFD700>120</color> $");
  auto runs = label.Runs();
  // A fatal check, because the runs are indexed below.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0], (TextRun{"Money: ", kBlue}));
  EXPECT_EQ(runs[2], (TextRun{" $", kBlue}));
  EXPECT_EQ(label.PlainText(), "Money: 120 $");
  // One SetText counts as one change; reading the runs or plain text adds none.
  EXPECT_EQ(label.textChanges, 1);
}

}  // namespace
