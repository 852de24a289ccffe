// Built-in mesh geometry, made on the CPU once per kind and uploaded by the renderer.
// Sizes (metres, object space, centred on the origin): box 1 x 1 x 1; sphere diameter 1;
// cylinder and capsule diameter 1, height 2 along Y; plane 10 x 10 in XZ facing +Y;
// quad 1 x 1 in XY facing -Z; torus (tyre) 1 across, tube 0.4 thick, its hole along Y.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace mp::render {

enum class MeshShape { Box, Sphere, Cylinder, Capsule, Plane, Quad, Torus };
inline constexpr int kMeshShapeCount = 7;

struct Vertex {
  vec3 position;
  vec3 normal;
  vec2 uv;
};

// Triangles wind so that cross(b - a, c - a) points out of the surface.
struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  vec3 boundsMin{0};
  vec3 boundsMax{0};
  float radius = 0;  // of the bounding sphere around the origin
};

// Segments around round shapes: Fine for what is large on screen, Medium for the small,
// Coarse for the tiny and for the shadow map. Boxes, planes and quads are the same in all.
enum class MeshDetail { Fine, Medium, Coarse };
inline constexpr int kMeshDetailCount = 3;

MeshData BuildMesh(MeshShape shape, MeshDetail detail = MeshDetail::Fine);
// `coarse`: the shadow map's version.
inline MeshData BuildMesh(MeshShape shape, bool coarse) {
  return BuildMesh(shape, coarse ? MeshDetail::Coarse : MeshDetail::Fine);
}
std::string_view MeshShapeName(MeshShape shape);

}  // namespace mp::render
