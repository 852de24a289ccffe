// Field copying for Instantiate: records a component's fields through its visitor and
// plays them into another instance of the same type, remapping handles found in `remap`.
#pragma once

#include <unordered_map>

#include "engine/core/Fields.h"

namespace mp {

class Component;

void CopyFields(Component& from, Component& to, const std::unordered_map<Handle, Handle>& remap);

}  // namespace mp
