// Text: a rich text label drawn in its RectTransform's rectangle. The text may carry
// `<color=#RRGGBB>...</color>` (or #RRGGBBAA) spans, nested; any other tag is plain text.
// Runs() splits the text into spans of one colour for the renderer. Owned by its GameObject.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mp {

enum class TextAlignment {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight
};
std::span<const char* const> EnumNames(TextAlignment);

// A span of text in one colour (RGBA, 0..1).
struct TextRun {
  std::string text;
  vec4 color{1};
  bool operator==(const TextRun&) const = default;
};

// The runs of `text` with `base` as the colour outside every tag. Adjacent spans of one
// colour are merged; empty spans are dropped.
std::vector<TextRun> ParseRichText(std::string_view text, vec4 base);

class Text final : public Component {
 public:
  std::string text;
  float fontSize = 36;  // reference pixels
  TextAlignment alignment = TextAlignment::Center;
  vec4 color{1};

  void VisitFields(FieldVisitor& v) override;

  // Replaces the text, in the storage it already has; counted in textChanges.
  void SetText(std::string_view value);
  std::vector<TextRun> Runs() const { return ParseRichText(text, color); }
  // The text without its colour tags.
  std::string PlainText() const;

  int textChanges = 0;
};

}  // namespace mp
