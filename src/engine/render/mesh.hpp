#pragma once
// Meshes: triangle lists with positions, normals and texture coordinates,
// built in code or by the shape functions below. Shared read-only between the
// renderers that draw them (`MeshPtr`); a renderer caches what it uploads by
// the mesh's address and `Revision()`.
//
// Winding: seen from the side the normal points to, a triangle's corners
// a, b, c satisfy dot(cross(b - a, c - a), normal) > 0.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// An axis-aligned box.
struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};

  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return max - min; }
  Vec3 Extents() const { return (max - min) * 0.5f; }
  bool Contains(Vec3 p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
  }
  // Grown to hold `p`.
  void Encapsulate(Vec3 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  // The box that holds this box once transformed by `m`.
  Bounds Transformed(const Mat4& m) const;
};

class Mesh {
 public:
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // one per position, or empty (then computed on upload)
  std::vector<Vec2> uvs;      // one per position, or empty (then zero)
  std::vector<std::uint32_t> indices;  // three per triangle

  Mesh() = default;
  explicit Mesh(std::string meshName) : name(std::move(meshName)) {}

  std::size_t VertexCount() const { return positions.size(); }
  std::size_t TriangleCount() const { return indices.size() / 3; }
  const Bounds& GetBounds() const { return bounds_; }
  // Changes whenever the data is rebuilt through RecalculateBounds (every
  // builder calls it last): renderers re-upload on a new revision.
  std::uint64_t Revision() const { return revision_; }

  // Bounds of the positions (a zero box for an empty mesh); bumps the revision.
  void RecalculateBounds();
  // Smooth normals: area-weighted sums of the triangle normals at each vertex.
  void RecalculateNormals();
  // True when the mesh can be drawn: indices in range and a multiple of three,
  // normals and uvs empty or one per position, every value finite. Otherwise
  // false with the reason in `error`.
  bool Validate(std::string* error = nullptr) const;

  // Appends `other` moved by `transform` (normals turned with it).
  void Append(const Mesh& other, const Mat4& transform = Mat4(1.0f));

 private:
  Bounds bounds_;
  std::uint64_t revision_ = 0;
};

using MeshPtr = std::shared_ptr<const Mesh>;

// ---- Shapes. Each is centred on the origin, has unit normals, texture
// coordinates in [0, 1] and, except the plane, is closed. Counts below 3 (or
// the minimum stated) are raised to it; sizes are used as given (a negative
// size is made positive).
namespace shapes {

// A box of `size` (24 vertices, hard edges).
Mesh Box(Vec3 size = Vec3(1.0f));
// A UV sphere: `segments` around (>= 3), `rings` from pole to pole (>= 2).
Mesh Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Upright along Y, with flat caps.
Mesh Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
// Upright along Y; `height` is the whole height with both hemispheres
// (raised to 2 * radius). `rings` per hemisphere (>= 1).
Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
// Lying in the XZ plane around Y: `majorRadius` to the tube's centre line,
// `minorRadius` of the tube.
Mesh Torus(float majorRadius = 0.5f, float minorRadius = 0.2f, int segments = 32, int sides = 16);
// A flat, one-sided rectangle in XZ facing +Y, `subdivisions` cells a side (>= 1).
Mesh Plane(Vec2 size = Vec2(1.0f), int subdivisions = 1);
// A box of `size` whose edges and corners are rounded with `radius` (clamped
// to half the smallest side), `segments` steps per quarter circle (>= 1).
Mesh RoundedBox(Vec3 size = Vec3(1.0f), float radius = 0.1f, int segments = 4);

}  // namespace shapes

inline MeshPtr ShareMesh(Mesh mesh) { return std::make_shared<const Mesh>(std::move(mesh)); }

}  // namespace engine
