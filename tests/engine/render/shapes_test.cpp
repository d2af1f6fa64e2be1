// Procedural meshes: every shape is a valid, closed, outward-facing surface
// of the expected size, and meshes built in code are checked before drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "engine/render/mesh.hpp"

namespace {

using engine::Mesh;
using engine::Vec2;
using engine::Vec3;
namespace shapes = engine::shapes;

constexpr double PI = 3.14159265358979323846;

// Signed volume enclosed by the triangles (positive when they face outwards).
double SignedVolume(const Mesh& m) {
  double v = 0.0;
  // Writing the bound as t + 2 < size avoids the unsigned wrap that size - 2 would give on an
  // empty mesh, and skips an incomplete last triangle.
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    // Each triangle spans a tetrahedron with the origin, of volume a · (b × c) / 6. On a closed
    // surface the parts outside the shape cancel, so the sum does not depend on where the origin
    // lies.
    v += static_cast<double>(glm::dot(a, glm::cross(b, c))) / 6.0;
  }
  return v;
}

// Every directed edge, with vertices welded by position, is met exactly once
// in each direction: the surface is closed and consistently wound.
std::string OpenEdges(const Mesh& m) {
  std::map<std::tuple<long, long, long>, int> weld;
  // Vertices at one place can be stored several times with different normals or uvs, which would
  // make every seam look open. Scaling by 1e4 and rounding gives them one key on a grid of 0.0001;
  // emplace returns the existing id for a known key, or else the next number.
  auto id = [&](std::uint32_t i) {
    const Vec3 p = m.positions[i] * 1e4f;
    auto key = std::make_tuple(std::lround(p.x), std::lround(p.y), std::lround(p.z));
    return weld.emplace(key, static_cast<int>(weld.size())).first->second;
  };
  std::map<std::pair<int, int>, int> edges;
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const int v[3] = {id(m.indices[t]), id(m.indices[t + 1]), id(m.indices[t + 2])};
    for (int k = 0; k < 3; ++k) ++edges[{v[k], v[(k + 1) % 3]}];
  }
  int bad = 0;
  for (const auto& [edge, count] : edges) {
    auto back = edges.find({edge.second, edge.first});
    // A count of 2 means two triangles run along the edge in the same direction, as happens when
    // one of two neighbours is flipped; a missing reverse edge means a hole.
    if (count != 1 || back == edges.end() || back->second != 1) ++bad;
  }
  // Success is the empty string, so a failed EXPECT_EQ prints how many edges are wrong.
  return bad == 0 ? "" : std::to_string(bad) + " of " + std::to_string(edges.size()) + " edges not matched";
}

struct ShapeCase {
  std::string name;
  std::function<Mesh()> make;
  double volume;     // expected enclosed volume
  double tolerance;  // relative, for the faceting
  Vec3 size;         // expected bounds size
  // Turns on the check that each triangle faces away from the origin. The torus has to leave it
  // off, since the triangles around its hole face the centre.
  bool convex;
  int triangles;     // expected triangle count, or -1
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, IsAValidClosedOutwardSurfaceOfTheRightSize) {
  const ShapeCase& c = GetParam();
  const Mesh m = c.make();
  std::string error;
  ASSERT_TRUE(m.Validate(&error)) << error;
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.uvs.size(), m.positions.size());
  if (c.triangles >= 0) {
    EXPECT_EQ(static_cast<int>(m.TriangleCount()), c.triangles);
  }

  EXPECT_EQ(OpenEdges(m), "");
  // The tolerance scales with the volume: for the sphere, 1% of about 0.524 allows an error of
  // about 0.005.
  EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * c.tolerance);
  const Vec3 size = m.GetBounds().Size();
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(size[k], c.size[k], 1e-4f) << "axis " << k;
  // The facing check for convex shapes below measures from the origin, so it relies on the mesh
  // being centred there.
  EXPECT_LT(glm::length(m.GetBounds().Center()), 1e-4f);

  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    ASSERT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-4f) << "vertex " << i;
    ASSERT_GE(m.uvs[i].x, 0.0f);
    ASSERT_LE(m.uvs[i].x, 1.0f);
    ASSERT_GE(m.uvs[i].y, 0.0f);
    ASSERT_LE(m.uvs[i].y, 1.0f);
  }
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const std::uint32_t a = m.indices[t], b = m.indices[t + 1], cc = m.indices[t + 2];
    // Left unnormalised, its length is twice the triangle's area, so zero exposes a triangle
    // collapsed to a line or point, for example at a pole.
    const Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[cc] - m.positions[a]);
    ASSERT_GT(glm::length(n), 0.0f) << "degenerate triangle " << t / 3;
    // The vertex normals lean the way the triangle faces.
    for (std::uint32_t v : {a, b, cc}) ASSERT_GT(glm::dot(n, m.normals[v]), 0.0f) << "triangle " << t / 3;
    if (c.convex) {
      const Vec3 centroid = (m.positions[a] + m.positions[b] + m.positions[cc]) / 3.0f;
      ASSERT_GT(glm::dot(n, centroid), 0.0f) << "triangle " << t / 3 << " faces inwards";
    }
  }
}

const double R = 0.5;
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"Box", [] { return shapes::Box(Vec3(2.0f, 1.0f, 0.5f)); }, 1.0, 1e-5, Vec3(2.0f, 1.0f, 0.5f), true, 12},
        ShapeCase{"NegativeBox", [] { return shapes::Box(Vec3(-1.0f, 1.0f, 1.0f)); }, 1.0, 1e-5, Vec3(1.0f), true, 12},
        ShapeCase{"Sphere", [] { return shapes::Sphere(0.5f, 48, 32); }, 4.0 / 3.0 * PI * R * R * R, 0.01, Vec3(1.0f), true,
                  2 * 48 * 31},
        ShapeCase{"Cylinder", [] { return shapes::Cylinder(0.5f, 2.0f, 64); }, PI * R * R * 2.0, 0.005, Vec3(1.0f, 2.0f, 1.0f),
                  true, 64 * 4},
        ShapeCase{"Capsule", [] { return shapes::Capsule(0.5f, 3.0f, 48, 12); },
                  PI * R * R * 2.0 + 4.0 / 3.0 * PI * R * R * R, 0.01, Vec3(1.0f, 3.0f, 1.0f), true, -1},
        ShapeCase{"CapsuleShorterThanItsCaps", [] { return shapes::Capsule(0.5f, 0.2f, 48, 12); },
                  4.0 / 3.0 * PI * R * R * R, 0.01, Vec3(1.0f), true, -1},
        ShapeCase{"Torus", [] { return shapes::Torus(1.0f, 0.25f, 64, 32); }, 2.0 * PI * PI * 1.0 * 0.25 * 0.25, 0.01,
                  Vec3(2.5f, 0.5f, 2.5f), false, 2 * 64 * 32},
        ShapeCase{"RoundedBox", [] { return shapes::RoundedBox(Vec3(2.0f, 1.0f, 1.0f), 0.2f, 6); },
                  // the box less the edges and corners cut away by the rounding
                  2.0 - (4.0 - PI) * 0.04 * (1.6 + 0.6 + 0.6) - (8.0 - 4.0 / 3.0 * PI) * 0.008, 0.005, Vec3(2.0f, 1.0f, 1.0f),
                  true, -1},
        ShapeCase{"RoundedBoxWholeRound", [] { return shapes::RoundedBox(Vec3(1.0f), 5.0f, 8); },
                  4.0 / 3.0 * PI * R * R * R, 0.01, Vec3(1.0f), true, -1},
        ShapeCase{"RoundedBoxNoRadius", [] { return shapes::RoundedBox(Vec3(1.0f), 0.0f, 8); }, 1.0, 1e-5, Vec3(1.0f), true,
                  12}),
    [](const ::testing::TestParamInfo<ShapeCase>& param) { return param.param.name; });

TEST(ShapeTest, CoarseSphereRaisesItsCountsToTheMinimum) {
  // Three segments, two rings: two fans of three triangles meeting at the equator.
  const Mesh m = shapes::Sphere(1.0f, 0, -5);
  EXPECT_EQ(m.TriangleCount(), 6u);
  EXPECT_EQ(OpenEdges(m), "");
  // Only the sign is checked, because so coarse a solid encloses far less than the true sphere's
  // 4.19.
  EXPECT_GT(SignedVolume(m), 0.0);
}

TEST(ShapeTest, PlaneIsOneSidedFacingUpWithItsCells) {
  // Three cells a side give 9 cells of two triangles, and a 4 by 4 grid of vertices shared between
  // neighbouring cells.
  const Mesh m = shapes::Plane(Vec2(4.0f, 2.0f), 3);
  ASSERT_TRUE(m.Validate());
  EXPECT_EQ(m.TriangleCount(), 18u);
  EXPECT_EQ(m.VertexCount(), 16u);
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    // An open sheet has border edges and encloses nothing, so the edge and volume helpers do not
    // apply; the direction of each triangle is tested instead.
    const Vec3 n = glm::cross(m.positions[m.indices[t + 1]] - m.positions[m.indices[t]],
                              m.positions[m.indices[t + 2]] - m.positions[m.indices[t]]);
    EXPECT_GT(n.y, 0.0f);
  }
  EXPECT_NEAR(m.GetBounds().Size().x, 4.0f, 1e-6f);
  EXPECT_NEAR(m.GetBounds().Size().z, 2.0f, 1e-6f);
  EXPECT_FLOAT_EQ(m.GetBounds().Size().y, 0.0f);
}

}  // namespace
