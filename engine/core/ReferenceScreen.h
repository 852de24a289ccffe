// The reference screen: the portrait phone screen, in pixels, that interface layouts, input
// scripts, headless frames and the default window are written for. Layouts scale from it to
// the real screen; nothing owns it.
#pragma once

#include "engine/core/Math.h"

namespace mp {

constexpr int kReferenceWidth = 540;   // pixels
constexpr int kReferenceHeight = 960;  // pixels
constexpr vec2 kReferenceScreen{float(kReferenceWidth), float(kReferenceHeight)};

}  // namespace mp
