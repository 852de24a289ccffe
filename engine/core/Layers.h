// Layers: the numbered layers a GameObject sits on (GameObject::layer) and their names.
// Queries skip the "IgnoreRaycast" layer; everything else is on the default layers.
// The name table is fixed at build time and owned by nobody; it never changes at run time.
#pragma once

#include <string_view>

namespace mp {

namespace layers {
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;
constexpr int kUI = 5;
constexpr int kCount = 32;  // layers are 0..31
}  // namespace layers

// The layer number of a name ("Default" 0, "IgnoreRaycast" 2, "UI" 5), or -1 when unknown.
int LayerFromName(std::string_view name);
// The name of a layer number, or "" for a number without a name.
std::string_view LayerName(int layer);
// True for the layers that raycasts and sphere casts look at.
inline bool IsOnDefaultRaycastLayers(int layer) {
  return layer != layers::kIgnoreRaycast;
}

}  // namespace mp
