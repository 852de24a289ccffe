/*
 * Translates between layer names and numbers by searching one small table in both directions.
 */
#include "engine/core/Layers.h"

#include <array>
#include <utility>

namespace mp {
namespace {
constexpr std::array<std::pair<std::string_view, int>, 3> kNames{{
    {"Default", layers::kDefault},
    {"IgnoreRaycast", layers::kIgnoreRaycast},
    {"UI", layers::kUI},
}};
}  // namespace

int LayerFromName(std::string_view name) {
  for (auto& [n, layer] : kNames)
    if (n == name) return layer;
  // Matching is exact, case included: "ui" gives -1, "UI" gives 5.
  return -1;
}

std::string_view LayerName(int layer) {
  for (auto& [n, l] : kNames)
    if (l == layer) return n;
  return {};
}

}  // namespace mp
