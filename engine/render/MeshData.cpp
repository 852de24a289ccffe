#include "engine/render/MeshData.h"

#include <cmath>

namespace mp::render {
namespace {

constexpr float kPi = 3.14159265358979f;
// Segments around round shapes and rows over spheres and tubes: enough that tyres and
// barrels read round at play distance (the software renderer pays for pixels far more than
// for triangles), fewer for what is small on screen and for the shadow map.
struct Detail {
  int around, rows;
};
constexpr Detail kDetails[kMeshDetailCount] = {{16, 8}, {12, 6}, {8, 4}};

// A grid of (rows + 1) x (cols + 1) vertices from f(u, v) with u, v in [0, 1]; faces
// wound so that d/du x d/dv is the outside, or the reverse when `flip`.
template <class F>
void AddGrid(MeshData& m, int cols, int rows, F&& f, bool flip = false) {
  uint32_t base = uint32_t(m.vertices.size());
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) m.vertices.push_back(f(float(c) / cols, float(r) / rows));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      uint32_t a = base + r * (cols + 1) + c, b = a + 1, d = a + (cols + 1), e = d + 1;
      if (flip)
        m.indices.insert(m.indices.end(), {a, d, b, b, d, e});
      else
        m.indices.insert(m.indices.end(), {a, b, d, b, e, d});
    }
}

void AddBox(MeshData& m) {
  // Each face: its normal and two in-plane axes u, v with u x v = normal.
  const vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (auto& f : faces) {
    vec3 n = f[0], u = f[1], v = f[2];
    if (glm::dot(glm::cross(u, v), n) < 0) u = -u;
    AddGrid(m, 1, 1, [&](float s, float t) {
      return Vertex{0.5f * n + (s - 0.5f) * u + (t - 0.5f) * v, n, {s, t}};
    });
  }
}

// Latitude-longitude sphere of radius r around `centre`, the band between polar angles
// theta0 and theta1 (0 at +Y).
void AddSphereBand(MeshData& m, const Detail& detail, float r, vec3 centre, float theta0,
                   float theta1, int rows, float v0, float v1) {
  AddGrid(m, detail.around, rows, [&](float u, float v) {
    float phi = u * 2 * kPi, theta = theta0 + (theta1 - theta0) * v;
    vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
    return Vertex{centre + r * n, n, {u, v0 + (v1 - v0) * v}};
  });
}

// The side of a cylinder from y0 down to y1 (y0 > y1), texture rows v0 to v1.
void AddTube(MeshData& m, const Detail& detail, float r, float y0, float y1, float v0, float v1) {
  AddGrid(m, detail.around, 1, [&](float u, float v) {
    float phi = u * 2 * kPi;
    vec3 n{std::cos(phi), 0, std::sin(phi)};
    return Vertex{vec3(r * n.x, y0 + (y1 - y0) * v, r * n.z), n, {u, v0 + (v1 - v0) * v}};
  });
}

void AddDisc(MeshData& m, const Detail& detail, float r, float y, bool up) {
  uint32_t centre = uint32_t(m.vertices.size());
  vec3 n{0, up ? 1.0f : -1.0f, 0};
  m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
  for (int i = 0; i <= detail.around; ++i) {
    float phi = i * 2 * kPi / detail.around;
    float c = std::cos(phi), s = std::sin(phi);
    m.vertices.push_back({{r * c, y, r * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s}});
  }
  for (uint32_t i = 0; i < uint32_t(detail.around); ++i) {
    uint32_t a = centre + 1 + i, b = a + 1;
    if (up)
      m.indices.insert(m.indices.end(), {centre, b, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

void AddTorus(MeshData& m, const Detail& detail) {
  const float major = 0.3f, minor = 0.2f;
  AddGrid(
      m, detail.around, (detail.rows + 3) / 4 * 4,  // rows through the tube's top and bottom
      [&](float u, float v) {
        float phi = u * 2 * kPi, theta = v * 2 * kPi;
        vec3 ring{std::cos(phi), 0, std::sin(phi)};
        vec3 n = std::cos(theta) * ring + vec3(0, std::sin(theta), 0);
        return Vertex{major * ring + minor * n, n, {u, v}};
      },
      true);
}

void Bounds(MeshData& m) {
  m.boundsMin = vec3(1e9f);
  m.boundsMax = vec3(-1e9f);
  m.radius = 0;
  for (auto& v : m.vertices) {
    m.boundsMin = glm::min(m.boundsMin, v.position);
    m.boundsMax = glm::max(m.boundsMax, v.position);
    m.radius = std::max(m.radius, glm::length(v.position));
  }
}

}  // namespace

MeshData BuildMesh(MeshShape shape, MeshDetail level) {
  const Detail& detail = kDetails[int(level)];
  MeshData m;
  switch (shape) {
    case MeshShape::Box:
      AddBox(m);
      break;
    case MeshShape::Sphere:
      AddSphereBand(m, detail, 0.5f, vec3(0), 0, kPi, detail.rows, 0, 1);
      break;
    case MeshShape::Cylinder:
      AddTube(m, detail, 0.5f, 1, -1, 0, 1);
      AddDisc(m, detail, 0.5f, 1, true);
      AddDisc(m, detail, 0.5f, -1, false);
      break;
    case MeshShape::Capsule:
      AddSphereBand(m, detail, 0.5f, vec3(0, 0.5f, 0), 0, kPi / 2, (detail.rows + 1) / 2, 0, 0.25f);
      AddTube(m, detail, 0.5f, 0.5f, -0.5f, 0.25f, 0.75f);
      AddSphereBand(m, detail, 0.5f, vec3(0, -0.5f, 0), kPi / 2, kPi, (detail.rows + 1) / 2, 0.75f,
                    1);
      break;
    case MeshShape::Plane:
      // One quad: lighting is per vertex and the same all over a flat face, and texture
      // and shadow-map coordinates are linear across it, so more vertices would add no
      // detail. Large triangles let the software renderer shade whole tiles at once.
      AddGrid(
          m, 1, 1,
          [](float u, float v) {
            return Vertex{{5 - 10 * u, 0, 5 - 10 * v}, {0, 1, 0}, {1 - u, 1 - v}};
          },
          true);
      break;
    case MeshShape::Quad:
      AddGrid(
          m, 1, 1,
          [](float u, float v) {
            return Vertex{{u - 0.5f, v - 0.5f, 0}, {0, 0, -1}, {u, v}};
          },
          true);
      break;
    case MeshShape::Torus:
      AddTorus(m, detail);
      break;
  }
  Bounds(m);
  return m;
}

std::string_view MeshShapeName(MeshShape shape) {
  static constexpr std::string_view names[] = {"Box",   "Sphere", "Cylinder", "Capsule",
                                               "Plane", "Quad",   "Torus"};
  return names[int(shape)];
}

}  // namespace mp::render
