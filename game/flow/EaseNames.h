// The easing-curve names as level files write them ("Linear", "OutQuad", ...), so EaseType
// fields can be declared through the field visitor. Belongs beside EaseType in the engine's
// tween folder; kept here until it is there.
#pragma once

#include <span>

#include "engine/tween/Ease.h"

namespace mp {

std::span<const char* const> EnumNames(EaseType);

}  // namespace mp
