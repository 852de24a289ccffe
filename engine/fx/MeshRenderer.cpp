/*
 * Declares the data fields of mesh renderers and their materials, and looks up texture offsets by
 * property name. The offsets sit in a small list searched from the front, with one entry per
 * property added on first set.
 */
#include "engine/fx/MeshRenderer.h"

#include <algorithm>

#include "engine/core/Fields.h"

namespace mp {

std::span<const char* const> EnumNames(MeshKind) {
  // Names follow the enumerator order; the assert catches a wrong count but not two swapped names.
  static const char* const names[] = {"Box",   "Sphere", "Cylinder", "Capsule",
                                      "Plane", "Quad",   "Torus"};
  static_assert(std::size(names) == size_t(MeshKind::Torus) + 1, "one name for each MeshKind");
  return names;
}

void TextureOffset::VisitFields(FieldVisitor& v) {
  v("property", property);
  v("offset", offset);
}

void Material::VisitFields(FieldVisitor& v) {
  v("color", color);
  v.FileField("texture", texture, AssetFolder::Textures);
  v("tiling", tiling);
  v("offsets", offsets);
}

void Material::SetTextureOffset(std::string_view property, vec2 offset) {
  // Counts calls, not differences: setting the same offset twice adds 2.
  ++offsetChanges;
  auto it = std::find_if(offsets.begin(), offsets.end(),
                         [&](const TextureOffset& o) { return o.property == property; });
  if (it != offsets.end())
    it->offset = offset;
  else
    offsets.push_back({std::string(property), offset});
}

vec2 Material::GetTextureOffset(std::string_view property) const {
  for (const TextureOffset& o : offsets)
    if (o.property == property) return o.offset;
  return vec2(0);
}

void MeshRenderer::VisitFields(FieldVisitor& v) {
  v("mesh", mesh);
  v("material", material);
}

}  // namespace mp
