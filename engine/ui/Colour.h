// HTML colour text ("#RRGGBB", "#RRGGBBAA") to RGBA floats in 0..1, for images, rich text
// tags and level files. Pure functions; nothing is owned.
#pragma once

#include <string_view>

#include "engine/core/Math.h"

namespace mp {

// Reads "#RRGGBB" (alpha 1) or "#RRGGBBAA", hex digits in either case. On bad input
// returns false and leaves `out` unchanged.
bool ParseHtmlColour(std::string_view text, vec4& out);

}  // namespace mp
