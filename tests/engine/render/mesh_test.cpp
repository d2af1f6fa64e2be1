// Meshes built in code: validation reports what is wrong, appending keeps the
// winding, bounds and normals follow the data.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/render/mesh.hpp"

namespace {

using engine::Mat4;
using engine::Mesh;
using engine::Vec2;
using engine::Vec3;

Mesh Triangle() {
  Mesh m("tri");
  m.positions = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
  // Order 0, 2, 1 makes the triangle face up: the edges (0, 0, 1) and (1, 0, 0) cross to (0, 1,
  // 0), the normal that the winding test expects.
  m.indices = {0, 2, 1};
  m.RecalculateBounds();
  return m;
}

TEST(MeshTest, ValidateNamesTheFault) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each one breaks a
    // single rule of a valid triangle.
    void (*spoil)(Mesh&);
    const char* expected;
  };
  const Case cases[] = {
      {"index count", [](Mesh& m) { m.indices.push_back(0); }, "not a multiple of three"},
      {"index range", [](Mesh& m) { m.indices[1] = 3; }, "index 3 out of range"},
      {"normals count", [](Mesh& m) { m.normals = {Vec3(0, 1, 0)}; }, "1 normals for 3 positions"},
      {"uvs count", [](Mesh& m) { m.uvs = {Vec2(0), Vec2(0), Vec2(0), Vec2(0)}; }, "4 uvs for 3 positions"},
      {"position NaN", [](Mesh& m) { m.positions[2].y = std::numeric_limits<float>::quiet_NaN(); }, "position is not finite"},
      {"normal infinite",
       [](Mesh& m) {
         // Triangle() leaves the normals empty, so they are filled first: normals[0] must exist,
         // and three normals for three positions keep the count check from firing instead.
         m.RecalculateNormals();
         m.normals[0].x = std::numeric_limits<float>::infinity();
       },
       "normal is not finite"},
  };
  for (const Case& c : cases) {
    // A fresh mesh for each case keeps faults from piling up, and validating it before the change
    // ties the failure to spoil alone.
    Mesh m = Triangle();
    ASSERT_TRUE(m.Validate()) << c.what;
    c.spoil(m);
    std::string error;
    EXPECT_FALSE(m.Validate(&error)) << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find("'tri'"), std::string::npos) << c.what << ": " << error;
  }
}

TEST(MeshTest, NormalsFollowTheWindingAndBoundsTheData) {
  Mesh m = Triangle();
  m.RecalculateNormals();
  for (const Vec3& n : m.normals) EXPECT_NEAR(glm::distance(n, Vec3(0, 1, 0)), 0.0f, 1e-6f);
  const auto before = m.Revision();
  m.positions.push_back(Vec3(-2, 3, 0.5f));
  m.RecalculateBounds();
  EXPECT_GT(m.Revision(), before);
  // The new point widens x down to -2 and y up to 3, while its z of 0.5 already lies between 0 and
  // 1.
  EXPECT_EQ(m.GetBounds().min, Vec3(-2, 0, 0));
  EXPECT_EQ(m.GetBounds().max, Vec3(1, 3, 1));
  // A vertex no triangle uses gets an up normal, not NaN.
  m.RecalculateNormals();
  EXPECT_EQ(m.normals[3], Vec3(0, 1, 0));
}

TEST(MeshTest, AppendMovesTurnsAndKeepsWindingUnderMirroring) {
  Mesh box = engine::shapes::Box(Vec3(1.0f));
  auto volume = [](const Mesh& m) {
    double v = 0.0;
    // Sums signed tetrahedra from the origin, so a triangle wound the wrong way subtracts its
    // share instead of adding it.
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
      v += static_cast<double>(glm::dot(m.positions[m.indices[t]],
                                        glm::cross(m.positions[m.indices[t + 1]], m.positions[m.indices[t + 2]]))) /
           6.0;
    return v;
  };
  Mesh merged("merged");
  merged.Append(box, glm::translate(Mat4(1.0f), Vec3(3, 0, 0)));
  // The negative x scale flips orientation. If Append kept the index order here, this box would
  // count as -2 and the total would be -1, not 3.
  merged.Append(box, glm::scale(Mat4(1.0f), Vec3(-2.0f, 1.0f, 1.0f)));  // mirrored, twice as wide
  ASSERT_TRUE(merged.Validate());
  EXPECT_EQ(merged.VertexCount(), 48u);
  EXPECT_NEAR(volume(merged), 1.0 + 2.0, 1e-4);
  // The moved box ends at 3 + 0.5, and the mirrored one spans -1 to 1.
  EXPECT_NEAR(merged.GetBounds().max.x, 3.5f, 1e-6f);
  EXPECT_NEAR(merged.GetBounds().min.x, -1.0f, 1e-6f);
  for (const Vec3& n : merged.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);

  // A mesh without normals or uvs appended to one with them keeps the arrays aligned.
  Mesh bare = Triangle();
  // The result has 51 positions; leaving 48 normals or uvs would make Validate fail.
  merged.Append(bare);
  EXPECT_TRUE(merged.Validate());
}

TEST(MeshTest, TransformedBoundsHoldTheTurnedBox) {
  engine::Bounds b{Vec3(-1, -1, -1), Vec3(1, 1, 1)};
  // Transforming only the min and max corners would not do: both land at z = 0 after this turn,
  // whereas the other corners reach z = ±√2. The translation is applied after the turn, so y runs
  // from -1 + 2 to 1 + 2.
  const Mat4 turn = glm::mat4_cast(glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0)));
  const engine::Bounds t = b.Transformed(glm::translate(Mat4(1.0f), Vec3(0, 2, 0)) * turn);
  EXPECT_NEAR(t.max.x, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(t.min.z, -std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(t.min.y, 1.0f, 1e-5f);
  EXPECT_NEAR(t.max.y, 3.0f, 1e-5f);
}

}  // namespace
