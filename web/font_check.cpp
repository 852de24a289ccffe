// font_check FULL CUT: whether the web build's cut-down font (tools/web/stage_assets.py) bakes
// the same text atlas as the full font: the same pixels and line metrics, the same glyph for
// every code point, the same kerning between every two baked code points, at a few bake
// sizes. Prints one line; exit code 1 on a difference. Run under node by web/test.sh.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/FontAtlas.h"

using mp::render::FontAtlas;
using mp::render::Glyph;

namespace {

bool Same(const Glyph& a, const Glyph& b) {
  return a.advance == b.advance && a.offset == b.offset && a.size == b.size && a.uv0 == b.uv0 &&
         a.uv1 == b.uv1;
}

// Differences at one bake size, each printed (the first few).
int Compare(const FontAtlas& full, const FontAtlas& cut) {
  int faults = 0;
  auto fault = [&](const std::string& what) {
    if (faults++ < 10) std::printf("font_check: %s\n", what.c_str());
  };
  if (full.pixels() != cut.pixels()) fault("the atlas pixels differ");
  if (full.ascent() != cut.ascent() || full.descent() != cut.descent() ||
      full.lineHeight() != cut.lineHeight())
    fault("the line metrics differ");
  std::vector<uint32_t> baked;
  const Glyph* missing = &full.Find(0x10FFFF);
  for (uint32_t c = 0; c < 0x10000; ++c) {
    if (!Same(full.Find(c), cut.Find(c))) fault("the glyph of U+" + std::to_string(c) + " differs");
    if (&full.Find(c) != missing) baked.push_back(c);
  }
  for (uint32_t left : baked)
    for (uint32_t right : baked)
      if (full.Kerning(left, right) != cut.Kerning(left, right))
        fault("kerning " + std::to_string(left) + "," + std::to_string(right) + " differs");
  return faults;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: font_check FULL.ttf CUT.ttf\n");
    return 2;
  }
  int faults = 0;
  for (float size : {32.0f, 48.0f, 64.0f}) {
    std::string error;
    auto full = FontAtlas::Load(argv[1], size, error);
    auto cut = full ? FontAtlas::Load(argv[2], size, error) : nullptr;
    if (!cut) {
      std::printf("font_check: %s\n", error.c_str());
      return 1;
    }
    faults += Compare(*full, *cut);
  }
  if (faults) {
    std::printf("font_check: the cut font bakes a different atlas (%d differences)\n", faults);
    return 1;
  }
  std::printf("font_check: the cut font bakes the same atlas\n");
  return 0;
}
