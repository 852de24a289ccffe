// MeshRenderer: draws a built-in mesh shape with its own Material. Each renderer owns its
// material instance (copies of an object get copies of it), so changing one renderer's
// colour or texture offset never changes another's. Owned by its GameObject.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mp {

enum class MeshKind { Box, Sphere, Cylinder, Capsule, Plane, Quad, Torus };
std::span<const char* const> EnumNames(MeshKind);

// The offset of one texture property, in texture widths (UV units).
struct TextureOffset {
  std::string property;  // "_BaseMap"
  vec2 offset{0};
  void VisitFields(FieldVisitor& v);
};

struct Material {
  vec4 color{1};        // base colour, RGBA 0..1
  std::string texture;  // the main texture's name under assets/textures; empty for none
  vec2 tiling{1};       // times the main texture repeats across the mesh's UV range
  std::vector<TextureOffset> offsets;

  void VisitFields(FieldVisitor& v);

  // "_BaseMap" is the main texture's property.
  void SetTextureOffset(std::string_view property, vec2 offset);
  vec2 GetTextureOffset(std::string_view property) const;  // (0, 0) when never set

  int offsetChanges = 0;  // SetTextureOffset calls, for tests
};

class MeshRenderer final : public Component {
 public:
  MeshKind mesh = MeshKind::Box;
  Material material;

  void VisitFields(FieldVisitor& v) override;

  void SetTextureOffset(std::string_view property, vec2 offset) {
    material.SetTextureOffset(property, offset);
  }
  vec2 GetTextureOffset(std::string_view property) const {
    return material.GetTextureOffset(property);
  }
};

}  // namespace mp
