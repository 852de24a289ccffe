// Registers the HUD (scrCanvasManager, with the operations its buttons are bound to) and
// the prefab database asset with the engine's type registry.
#pragma once

namespace mp {

void RegisterHudTypes();

}  // namespace mp
