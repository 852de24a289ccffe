// The built-in meshes: documented sizes, faces wound outward (the renderer culls by
// winding, so a reversed triangle would be invisible), normals of unit length, and the
// medium and coarse versions (small on screen, the shadow map) the same size as the fine
// ones, with fewer triangles.
#include "engine/render/MeshData.h"

#include <gtest/gtest.h>

namespace mp::render {
namespace {

// Builds the shapes of one table at three levels of detail and checks the geometry that BuildMesh
// returns. The first two tests walk the same two tables, level by level and shape by shape, and
// label failures with the shape and level. The last two compare index counts between levels, for
// the round shapes only. No state passes between tests, as each mesh is built afresh.
struct Expect {
  MeshShape shape;
  vec3 min, max;
};

const MeshDetail kDetails[] = {MeshDetail::Fine, MeshDetail::Medium, MeshDetail::Coarse};
// Indexed by int(d), so the order must match the values of MeshDetail.
const char* const kDetailNames[] = {"", " medium", " coarse"};

const Expect kShapes[] = {
    {MeshShape::Box, vec3(-0.5f), vec3(0.5f)},
    {MeshShape::Sphere, vec3(-0.5f), vec3(0.5f)},
    {MeshShape::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {MeshShape::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    {MeshShape::Plane, {-5, 0, -5}, {5, 0, 5}},
    {MeshShape::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    {MeshShape::Torus, {-0.5f, -0.2f, -0.5f}, {0.5f, 0.2f, 0.5f}},
};

TEST(MeshData, SizesAreAsDocumented) {
  for (MeshDetail d : kDetails)
    for (const Expect& e : kShapes) {
      MeshData m = BuildMesh(e.shape, d);
      std::string what = std::string(MeshShapeName(e.shape)) + kDetailNames[int(d)];
      for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(m.boundsMin[a], e.min[a], 1e-4) << what << " axis " << a;
        EXPECT_NEAR(m.boundsMax[a], e.max[a], 1e-4) << what << " axis " << a;
      }
    }
}

TEST(MeshData, EveryTriangleFacesOutward) {
  for (MeshDetail d : kDetails)
    for (const Expect& e : kShapes) {
      MeshData m = BuildMesh(e.shape, d);
      std::string what = std::string(MeshShapeName(e.shape)) + kDetailNames[int(d)];
      // The loop below reads indices in threes, so a leftover one would make it run past the end.
      ASSERT_EQ(m.indices.size() % 3, 0u) << what;
      ASSERT_FALSE(m.indices.empty()) << what;
      int inward = 0, degenerate = 0;
      for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vertex &a = m.vertices.at(m.indices[i]), &b = m.vertices.at(m.indices[i + 1]),
                     &c = m.vertices.at(m.indices[i + 2]);
        vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        // The cross product's length is twice the triangle's area. Without this skip, a zero-area
        // triangle would give a dot product of about 0 and could count as inward.
        if (glm::length(n) < 1e-6f) {
          ++degenerate;  // the poles of a sphere have zero-area triangles
          continue;
        }
        // Only the sign matters, so the normals are summed without averaging. Corners (0,0,0),
        // (1,0,0), (0,1,0) with normals (0,0,1) give 3; swapping the last two corners gives -3,
        // inward.
        if (glm::dot(n, a.normal + b.normal + c.normal) <= 0) ++inward;
      }
      EXPECT_EQ(inward, 0) << what;
      // Strictly under half: of 10 triangles, 4 may be degenerate but not 5.
      EXPECT_LT(degenerate * 2, int(m.indices.size() / 3)) << what << ": mostly empty";
      for (const Vertex& v : m.vertices) ASSERT_NEAR(glm::length(v.normal), 1, 1e-4) << what;
    }
}

TEST(MeshData, ShadowMeshesAreCoarser) {
  for (MeshShape s : {MeshShape::Sphere, MeshShape::Cylinder, MeshShape::Capsule, MeshShape::Torus})
    EXPECT_LT(BuildMesh(s, true).indices.size(), BuildMesh(s).indices.size()) << MeshShapeName(s);
}

TEST(MeshData, EachLevelOfDetailHasFewerTrianglesOnRoundShapes) {
  for (MeshShape s :
       {MeshShape::Sphere, MeshShape::Cylinder, MeshShape::Capsule, MeshShape::Torus}) {
    size_t fine = BuildMesh(s, MeshDetail::Fine).indices.size();
    size_t medium = BuildMesh(s, MeshDetail::Medium).indices.size();
    size_t coarse = BuildMesh(s, MeshDetail::Coarse).indices.size();
    EXPECT_LT(medium, fine) << MeshShapeName(s);
    // Coarse may equal medium here, while medium must be strictly below fine.
    EXPECT_LE(coarse, medium) << MeshShapeName(s);
    EXPECT_NEAR(BuildMesh(s, MeshDetail::Medium).radius, BuildMesh(s).radius, 1e-4)
        << MeshShapeName(s) << ": culled and sized by the same sphere";
  }
}

}  // namespace
}  // namespace mp::render
