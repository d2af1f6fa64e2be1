/*
 * Builds, combines and checks triangle meshes. The shape functions describe a surface as grids of
 * vertices: round shapes pass a profile to Revolve, which calls AddGrid for each span, while boxes
 * and planes call AddGrid directly. AddGrid stores all its vertices before it asks AddTriangle for
 * faces, because AddTriangle reads positions and normals to pick the winding and to drop collapsed
 * triangles. Every shape leaves through Finish, and Append ends the same way, so that bounds and
 * revision match the new data.
 */
#include "engine/render/mesh.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

// Moves all eight corners, since a rotation can make any of them the outermost. The result is
// again axis-aligned and so can be larger than the content: a unit cube turned 45 degrees around Y
// gets a box about 1.414 wide. The w of each product is dropped, so `m` should be affine.
Bounds Bounds::Transformed(const Mat4& m) const {
  Bounds out;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose max over min for x, y and z: i = 5 gives max.x, min.y, max.z.
    const Vec3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    const Vec3 p = Vec3(m * Vec4(corner, 1.0f));
    // The first corner replaces the default zero box, which would otherwise pull the origin into
    // the result.
    if (first) {
      out.min = out.max = p;
      first = false;
    } else {
      out.Encapsulate(p);
    }
  }
  return out;
}

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    bounds_ = Bounds{};
  } else {
    // Starting from a real position keeps the origin out of the box unless the mesh reaches it.
    bounds_.min = bounds_.max = positions.front();
    for (const Vec3& p : positions) bounds_.Encapsulate(p);
  }
  // Bumped for an empty mesh too, so that clearing a mesh is noticed by whoever caches it.
  ++revision_;
}

// Replaces any normals already present. The revision stays as it was, so call RecalculateBounds
// afterwards when the mesh has already been uploaded.
void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0.0f));
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    // A triangle with an index out of range is skipped, which keeps the reads below inside the
    // arrays.
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // The cross product is left unnormalized: its length is twice the triangle's area, and that is
    // what weights the sum.
    const Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    const float len = glm::length(n);
    // Vertices that no triangle uses, or whose normals cancel out, get UP instead of a division by
    // zero.
    n = len > 1e-12f ? n / len : UP;
  }
}

// Stops at the first problem found. `error` may be null and is left untouched when the mesh
// passes.
bool Mesh::Validate(std::string* error) const {
  auto fail = [&](std::string why) {
    if (error) *error = "mesh '" + name + "': " + why;
    return false;
  };
  if (indices.size() % 3 != 0) return fail(std::to_string(indices.size()) + " indices, not a multiple of three");
  if (!normals.empty() && normals.size() != positions.size())
    return fail(std::to_string(normals.size()) + " normals for " + std::to_string(positions.size()) + " positions");
  if (!uvs.empty() && uvs.size() != positions.size())
    return fail(std::to_string(uvs.size()) + " uvs for " + std::to_string(positions.size()) + " positions");
  for (std::uint32_t i : indices) {
    if (i >= positions.size())
      return fail("index " + std::to_string(i) + " out of range (" + std::to_string(positions.size()) + " positions)");
  }
  auto finite3 = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  for (const Vec3& p : positions)
    if (!finite3(p)) return fail("a position is not finite");
  for (const Vec3& n : normals)
    if (!finite3(n)) return fail("a normal is not finite");
  for (const Vec2& uv : uvs)
    if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) return fail("a texture coordinate is not finite");
  return true;
}

// Both meshes may lack normals or uvs independently: if either has them, the result has them for
// every vertex, with UP or zero filling the gaps. `transform` has to be invertible for the normal
// matrix to exist.
void Mesh::Append(const Mesh& other, const Mat4& transform) {
  const auto base = static_cast<std::uint32_t>(positions.size());
  const Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(transform)));
  // Keep the optional arrays aligned with the positions.
  if (!other.normals.empty() || !normals.empty()) normals.resize(positions.size(), UP);
  if (!other.uvs.empty() || !uvs.empty()) uvs.resize(positions.size(), Vec2(0.0f));
  for (std::size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(Vec3(transform * Vec4(other.positions[i], 1.0f)));
    // Both arrays are tested because appending to an empty mesh leaves `normals` empty after the
    // resize, although `other` brings some.
    if (!normals.empty() || !other.normals.empty()) {
      const Vec3 n = i < other.normals.size() ? normalMatrix * other.normals[i] : UP;
      const float len = glm::length(n);
      normals.push_back(len > 1e-12f ? n / len : UP);
    }
    if (!uvs.empty() || !other.uvs.empty()) uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2(0.0f));
  }
  // A mirroring transform turns the winding inside out: flip it back.
  const bool mirrored = glm::determinant(Mat3(transform)) < 0.0f;
  for (std::size_t t = 0; t + 2 < other.indices.size(); t += 3) {
    indices.push_back(base + other.indices[t]);
    // With base 10, the triangle 0, 1, 2 becomes 10, 11, 12, or 10, 12, 11 when mirrored.
    indices.push_back(base + other.indices[t + (mirrored ? 2 : 1)]);
    indices.push_back(base + other.indices[t + (mirrored ? 1 : 2)]);
  }
  RecalculateBounds();
}

namespace shapes {
namespace {

constexpr float PI = 3.14159265358979323846f;

// Adds the triangle a, b, c wound to face the mean of its vertex normals;
// triangles without area (collapsed at poles and seams) are left out.
void AddTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  const Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
  const float scale = std::max({glm::length(m.positions[b] - m.positions[a]), glm::length(m.positions[c] - m.positions[a]),
                                1e-6f});
  // The limit grows with the square of the edge length, as area does, so small and large shapes
  // are judged alike: a longest edge of 2 gives 4e-7.
  if (glm::length(n) <= 1e-7f * scale * scale) return;
  const Vec3 mean = m.normals[a] + m.normals[b] + m.normals[c];
  // Swapping two corners reverses the winding, so callers may pass them in either order.
  if (glm::dot(n, mean) < 0.0f) std::swap(b, c);
  m.indices.insert(m.indices.end(), {a, b, c});
}

// Adds a grid of (columns + 1) x (rows + 1) vertices from `vertex(i, j)` and
// two triangles per cell.
template <class VertexFn>
void AddGrid(Mesh& m, int columns, int rows, VertexFn vertex) {
  // Indices are offset by the vertices already present, which lets one mesh collect several grids.
  // Both counts must be at least 1, as they divide the uvs, and `vertex` must give a normal that
  // is not zero.
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= columns; ++i) {
      Vec3 p, n;
      vertex(i, j, p, n);
      m.positions.push_back(p);
      m.normals.push_back(glm::normalize(n));
      m.uvs.push_back(Vec2(static_cast<float>(i) / static_cast<float>(columns), static_cast<float>(j) / static_cast<float>(rows)));
    }
  }
  const auto stride = static_cast<std::uint32_t>(columns + 1);
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      // Vertices lie row by row. With 2 columns the stride is 3, so cell i = 1, j = 0 uses base +
      // 1, + 2, + 4 and + 5.
      const std::uint32_t v00 = base + static_cast<std::uint32_t>(j) * stride + static_cast<std::uint32_t>(i);
      const std::uint32_t v10 = v00 + 1, v01 = v00 + stride, v11 = v01 + 1;
      AddTriangle(m, v00, v10, v11);
      AddTriangle(m, v00, v11, v01);
    }
  }
}

// A profile point of a surface of revolution around Y: distance from the
// axis, height, and the normal in the (radial, up) plane.
struct ProfilePoint {
  float r, y, nr, ny;
};

// Revolves the profile around Y; spans between two profile points at the
// same place (hard edges) are skipped. The texture's v runs along the whole
// profile.
void Revolve(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
  // At least 1, so the division below is valid for a profile of any length.
  const float last = static_cast<float>(std::max<std::size_t>(profile.size(), 2) - 1);
  for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
    const ProfilePoint a = profile[k], b = profile[k + 1];
    if (std::abs(a.r - b.r) < 1e-7f && std::abs(a.y - b.y) < 1e-7f) continue;
    const std::size_t first = m.positions.size();
    // Each span gets its own two rings of vertices. Neighbouring spans therefore share no normals,
    // which is what allows a hard edge; where their normals agree the surface still looks smooth.
    AddGrid(m, segments, 1, [&](int i, int j, Vec3& p, Vec3& n) {
      const ProfilePoint& q = j == 0 ? a : b;
      // The modulo brings the last column back to angle 0 exactly, so the seam closes without a
      // gap while its u is 1 instead of 0.
      const float phi = 2.0f * PI * static_cast<float>(i % segments) / static_cast<float>(segments);
      p = Vec3(q.r * std::cos(phi), q.y, q.r * std::sin(phi));
      n = Vec3(q.nr * std::cos(phi), q.ny, q.nr * std::sin(phi));
    });
    for (std::size_t v = first; v < m.positions.size(); ++v) {
      // With 24 segments, vertices 0 to 24 of the span are its first ring and 25 to 49 its second.
      // AddGrid gave them v 0 and 1; these become the span's share of the profile, 0.4 to 0.6 for
      // the wall of a cylinder (k = 2, last = 5).
      const bool top = v - first > static_cast<std::size_t>(segments);
      m.uvs[v].y = static_cast<float>(k + (top ? 1 : 0)) / last;
    }
  }
}

Mesh Finish(Mesh m) {
  m.RecalculateBounds();
  return m;
}

}  // namespace

Mesh Box(Vec3 size) {
  const Vec3 h = glm::abs(size) * 0.5f;
  Mesh m("Box");
  // Each face: its normal and two axes spanning it.
  const Vec3 faces[6][3] = {{RIGHT, FORWARD, UP},  {-RIGHT, -FORWARD, UP}, {UP, RIGHT, FORWARD},
                            {-UP, RIGHT, -FORWARD}, {FORWARD, -RIGHT, UP}, {-FORWARD, RIGHT, UP}};
  for (const auto& f : faces) {
    AddGrid(m, 1, 1, [&](int i, int j, Vec3& p, Vec3& n) {
      const float s = i ? 1.0f : -1.0f, t = j ? 1.0f : -1.0f;
      // The sum is a corner of a cube from -1 to 1, and h scales it per axis: size (2, 4, 6) gives
      // corners at 1, 2 and 3 from the centre.
      p = (f[0] + f[1] * s + f[2] * t) * h;
      n = f[0];
    });
  }
  return Finish(std::move(m));
}

Mesh Sphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  radius = std::abs(radius);
  std::vector<ProfilePoint> profile;
  for (int k = 0; k <= rings; ++k) {
    const float theta = -PI / 2.0f + PI * static_cast<float>(k) / static_cast<float>(rings);
    // Set to exactly 0 at the poles, where the rounded cosine would leave a tiny ring; the
    // triangles there then collapse and AddTriangle drops them.
    const float c = k == 0 || k == rings ? 0.0f : std::cos(theta);
    profile.push_back({radius * c, radius * std::sin(theta), c, std::sin(theta)});
  }
  Mesh m("Sphere");
  Revolve(m, profile, segments);
  return Finish(std::move(m));
}

Mesh Cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  radius = std::abs(radius);
  const float h = std::abs(height) * 0.5f;
  Mesh m("Cylinder");
  // The two rim points appear twice, once with the cap's normal and once with the wall's. Revolve
  // skips the empty spans between them, leaving bottom cap, wall and top cap.
  Revolve(m,
          {{0.0f, -h, 0.0f, -1.0f},
           {radius, -h, 0.0f, -1.0f},
           {radius, -h, 1.0f, 0.0f},
           {radius, h, 1.0f, 0.0f},
           {radius, h, 0.0f, 1.0f},
           {0.0f, h, 0.0f, 1.0f}},
          segments);
  return Finish(std::move(m));
}

Mesh Capsule(float radius, float height, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 1);
  radius = std::abs(radius);
  // Height 2 with radius 0.5 gives 0.5; height 0.6 gives 0, a plain sphere.
  const float half = std::max(std::abs(height) * 0.5f, radius) - radius;  // half the straight part
  std::vector<ProfilePoint> profile;
  for (int k = 0; k <= rings; ++k) {  // bottom hemisphere, pole to equator
    const float theta = -PI / 2.0f + (PI / 2.0f) * static_cast<float>(k) / static_cast<float>(rings);
    const float c = k == 0 ? 0.0f : std::cos(theta);
    profile.push_back({radius * c, -half + radius * std::sin(theta), c, std::sin(theta)});
  }
  // The equator is repeated here at +half, so the span between the two loops forms the straight
  // wall. When half is 0 both points coincide and Revolve skips it.
  for (int k = 0; k <= rings; ++k) {  // top hemisphere, equator to pole
    const float theta = (PI / 2.0f) * static_cast<float>(k) / static_cast<float>(rings);
    const float c = k == rings ? 0.0f : std::cos(theta);
    profile.push_back({radius * c, half + radius * std::sin(theta), c, std::sin(theta)});
  }
  Mesh m("Capsule");
  Revolve(m, profile, segments);
  return Finish(std::move(m));
}

Mesh Torus(float majorRadius, float minorRadius, int segments, int sides) {
  segments = std::max(segments, 3);
  sides = std::max(sides, 3);
  majorRadius = std::abs(majorRadius);
  minorRadius = std::abs(minorRadius);
  std::vector<ProfilePoint> profile;
  for (int k = 0; k <= sides; ++k) {
    // The modulo makes the last profile point equal the first, closing the tube exactly.
    const float a = 2.0f * PI * static_cast<float>(k % sides) / static_cast<float>(sides);
    profile.push_back({majorRadius + minorRadius * std::cos(a), minorRadius * std::sin(a), std::cos(a), std::sin(a)});
  }
  Mesh m("Torus");
  Revolve(m, profile, segments);
  return Finish(std::move(m));
}

Mesh Plane(Vec2 size, int subdivisions) {
  subdivisions = std::max(subdivisions, 1);
  const Vec2 h = glm::abs(size) * 0.5f;
  Mesh m("Plane");
  AddGrid(m, subdivisions, subdivisions, [&](int i, int j, Vec3& p, Vec3& n) {
    const float s = static_cast<float>(i) / static_cast<float>(subdivisions);
    const float t = static_cast<float>(j) / static_cast<float>(subdivisions);
    // s and t run from 0 to 1, so the points span -h to +h; 4 subdivisions give 25 vertices and 32
    // triangles.
    p = Vec3(-h.x + 2.0f * h.x * s, 0.0f, -h.y + 2.0f * h.y * t);
    n = UP;
  });
  return Finish(std::move(m));
}

Mesh RoundedBox(Vec3 size, float radius, int segments) {
  const Vec3 h = glm::abs(size) * 0.5f;
  // The clamp keeps `inner` from going negative, which would put the bounds of the glm::clamp
  // below in the wrong order.
  radius = std::min(std::abs(radius), std::min({h.x, h.y, h.z}));
  // Without a radius the offset from the core would have no length to normalize, so a plain box
  // takes over.
  if (radius <= 1e-6f) {
    Mesh box = Box(size);
    box.name = "RoundedBox";
    return box;
  }
  segments = std::max(segments, 1);
  const Vec3 inner = h - Vec3(radius);
  // Sample coordinates along one axis of a face: the rounded band from the
  // edge in even angle steps up to 45 degrees (the neighbour face covers the
  // rest), the flat middle, and the band on the other side.
  auto samples = [&](float in) {
    std::vector<float> s;
    for (int k = 0; k <= segments; ++k) {
      // k = 0 is 45 degrees, where the tangent is 1 and the sample lies on the box's edge. With in
      // = 0.4, radius 0.1 and 2 segments the samples are about -0.5, -0.441, -0.4, 0.4, 0.441,
      // 0.5.
      const float theta = (PI / 4.0f) * (1.0f - static_cast<float>(k) / static_cast<float>(segments));
      s.push_back(-in - radius * std::tan(theta));
    }
    for (int k = segments; k >= 0; --k) {
      const float theta = (PI / 4.0f) * (1.0f - static_cast<float>(k) / static_cast<float>(segments));
      s.push_back(in + radius * std::tan(theta));
    }
    return s;
  };
  Mesh m("RoundedBox");
  const Vec3 faces[6][3] = {{RIGHT, FORWARD, UP},  {-RIGHT, -FORWARD, UP}, {UP, RIGHT, FORWARD},
                            {-UP, RIGHT, -FORWARD}, {FORWARD, -RIGHT, UP}, {-FORWARD, RIGHT, UP}};
  for (const auto& f : faces) {
    const float innerU = glm::dot(glm::abs(f[1]), inner), innerV = glm::dot(glm::abs(f[2]), inner);
    const float depth = glm::dot(glm::abs(f[0]), h);
    const std::vector<float> su = samples(innerU), sv = samples(innerV);
    AddGrid(m, static_cast<int>(su.size()) - 1, static_cast<int>(sv.size()) - 1, [&](int i, int j, Vec3& p, Vec3& n) {
      const Vec3 onFace = f[0] * depth + f[1] * su[static_cast<std::size_t>(i)] + f[2] * sv[static_cast<std::size_t>(j)];
      // The nearest point of the inner box. The face lies `radius` beyond it, so the difference is
      // never zero. For a unit cube with radius 0.1, the edge point (0.5, 0.5, 0) has core (0.4,
      // 0.4, 0) and lands near (0.471, 0.471, 0); the neighbouring face reaches the same point, so
      // the two meet.
      const Vec3 core = glm::clamp(onFace, -inner, inner);
      n = glm::normalize(onFace - core);
      p = core + n * radius;
    });
  }
  return Finish(std::move(m));
}

}  // namespace shapes
}  // namespace engine
