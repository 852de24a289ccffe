/*
 * Splits label text into runs of one colour by scanning for colour tags and keeping a stack of the
 * spans still open. Text between tags is held back as a pending stretch and written out when the
 * next tag or the end is reached. Both the runs and the plain text come from this one parser, so
 * they agree on what counts as a tag. Nothing is cached: each request parses the text again.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Fields.h"
#include "engine/ui/Colour.h"

namespace mp {
namespace {

// The casts matter because std::tolower is undefined for negative char values, which bytes outside
// ASCII can be.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Reads the inside of "<color=#RRGGBB>" (quotes around the value allowed).
bool ReadColorTag(std::string_view inside, vec4& out) {
  size_t eq = inside.find('=');
  if (eq == std::string_view::npos || !EqualsNoCase(inside.substr(0, eq), "color")) return false;
  std::string_view value = inside.substr(eq + 1);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return ParseHtmlColour(value, out);
}

void Append(std::vector<TextRun>& runs, std::string_view text, vec4 color) {
  if (text.empty()) return;
  // Joins text to the last run when the colour is the same, so a tag that repeats the current
  // colour starts no new run.
  if (!runs.empty() && runs.back().color == color)
    runs.back().text.append(text);
  else
    runs.push_back({std::string(text), color});
}

}  // namespace

std::span<const char* const> EnumNames(TextAlignment) {
  static const char* const names[] = {"TopLeft", "Top",        "TopRight", "Left",       "Center",
                                      "Right",   "BottomLeft", "Bottom",   "BottomRight"};
  static_assert(std::size(names) == size_t(TextAlignment::BottomRight) + 1,
                "one name for each TextAlignment");
  return names;
}

// With a white base, "a<color=#FF0000>b</color>c" gives a white "a", a red "b" and a white "c". A
// span left open colours the rest of the text, and a closing tag with no open span stays in the
// text.
std::vector<TextRun> ParseRichText(std::string_view text, vec4 base) {
  std::vector<TextRun> runs;
  std::vector<vec4> open;  // colours of the spans opened so far
  auto current = [&] { return open.empty() ? base : open.back(); };
  size_t plainStart = 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) break;
    size_t gt = text.find('>', lt + 1);
    if (gt == std::string_view::npos) break;
    std::string_view inside = text.substr(lt + 1, gt - lt - 1);
    vec4 color;
    bool opens = ReadColorTag(inside, color);
    bool closes = !opens && EqualsNoCase(inside, "/color") && !open.empty();
    if (!opens && !closes) {
      // Moves on by one character, not past the '>', so in "<<color=#FF0000>" the second '<' is
      // still found as a tag. plainStart stays put, which keeps the skipped '<' in the pending
      // text.
      i = lt + 1;  // not a tag we know: it stays in the text
      continue;
    }
    // Must run before the stack changes, since the text ahead of the tag belongs to the colour in
    // force until now.
    Append(runs, text.substr(plainStart, lt - plainStart), current());
    if (opens)
      open.push_back(color);
    else
      open.pop_back();
    i = plainStart = gt + 1;
  }
  Append(runs, text.substr(plainStart), current());
  return runs;
}

void Text::VisitFields(FieldVisitor& v) {
  v("text", text);
  v("fontSize", fontSize);
  v("alignment", alignment);
  v("color", color);
}

void Text::SetText(std::string_view value) {
  text.assign(value);
  ++textChanges;
}

std::string Text::PlainText() const {
  std::string out;
  for (const TextRun& r : Runs()) out += r.text;
  return out;
}

}  // namespace mp
