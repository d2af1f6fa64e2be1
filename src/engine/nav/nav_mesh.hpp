#pragma once
// The navigation mesh of a context, built with Recast from the scene's
// walkable geometry and queried with Detour: `Ctx().GetService<NavMesh>()`.
//
// Geometry comes from the NavSurface components of the world (boxes and
// triangle meshes, walkable or obstacles) and from an explicit list given
// with SetExtraGeometry. The mesh is (re)built when asked (Build), or on the
// first query or navigation update after a surface was enabled or disabled,
// so a scene's mesh is ready on its first frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/context.hpp"
#include "engine/core/math.hpp"

namespace engine {

class NavAgent;

struct NavBuildSettings {
  float cellSize = 0.1f;              // metres across a voxel
  float cellHeight = 0.05f;           // metres up a voxel
  float agentHeight = 1.8f;           // clearance an agent needs, metres
  float agentRadius = 0.3f;           // the mesh keeps this far from walls, metres
  float agentMaxClimb = 0.35f;        // highest step, metres
  float agentMaxSlope = 45.0f;        // steepest walkable slope, degrees
  float regionMinSize = 4.0f;         // smaller islands are dropped, cells across
  float regionMergeSize = 20.0f;      // small regions merge into neighbours, cells across
  float edgeMaxLength = 12.0f;        // metres
  float edgeMaxError = 1.3f;          // cells
  float detailSampleDistance = 6.0f;  // cells
  float detailSampleMaxError = 1.0f;  // cells
};

// World-space triangles for a build. Triangles may face either way; a
// triangle is walkable when its slope allows and it is not marked as an
// obstacle (obstacles still block what lies under and around them).
struct NavGeometry {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;  // three a triangle
  std::vector<std::uint8_t> walkable;  // one a triangle (1 walkable, 0 obstacle)

  void AddTriangles(const Mat4& toWorld, const std::vector<Vec3>& localVertices,
                    const std::vector<std::uint32_t>& localIndices, bool isWalkable);
  // A box of full edge lengths `size` centred on `center` in the local space.
  void AddBox(const Mat4& toWorld, Vec3 center, Vec3 size, bool isWalkable);
  void Append(const NavGeometry& other);
  std::size_t TriangleCount() const { return indices.size() / 3; }
};

struct NavSample {
  Vec3 position{0.0f};
  float distance = 0.0f;
};

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vec3> corners;  // from the start to the end, on the mesh
  float Length() const;
};

// Marks an object's geometry for the navigation mesh: a box, or a triangle
// mesh in the object's local space. Surfaces are read when the mesh builds;
// moving one afterwards changes nothing until the next build.
class NavSurface final : public Component {
 public:
  bool Walkable() const { return walkable_; }
  void SetWalkable(bool walkable);
  void SetBox(Vec3 size, Vec3 center = Vec3(0.0f));
  void SetMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
  // Adds this surface's triangles, in world space.
  void Collect(NavGeometry& out) const;

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void Changed();
  bool walkable_ = true;
  bool isBox_ = true;
  Vec3 size_{1.0f};
  Vec3 center_{0.0f};
  std::vector<Vec3> vertices_;
  std::vector<std::uint32_t> indices_;
};

class NavMesh final : public Service {
 public:
  explicit NavMesh(Context& context);
  ~NavMesh() override;
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  const NavBuildSettings& Settings() const { return settings_; }
  // Takes effect at the next build (marks the mesh for rebuilding).
  void SetSettings(const NavBuildSettings& settings);
  // Triangles added to those of the scene's surfaces at every build.
  void SetExtraGeometry(NavGeometry geometry);

  // Builds from the surfaces and the extra geometry now; false (logged) when
  // there is nothing walkable or the build fails, leaving no mesh.
  bool Build();
  // Builds from exactly this geometry.
  bool BuildFrom(const NavGeometry& geometry);
  // Whether a mesh is ready (building first if the scene changed).
  bool Ready();
  // Counts the builds; agents place themselves again after each.
  std::uint64_t Revision() const { return revision_; }
  std::size_t PolygonCount() const;

  // The nearest point of the mesh within `maxDistance` of `point`.
  std::optional<NavSample> SamplePosition(Vec3 point, float maxDistance);
  // The straight path between the points nearest to `from` and `to`; a
  // partial path ends at the reachable point nearest to `to`.
  NavPath FindPath(Vec3 from, Vec3 to);

  struct Detour;    // the Recast/Detour objects, private to the implementation
  Detour* Query();  // null when there is no mesh; builds first when needed

 private:
  friend class NavSurface;
  friend class NavAgent;
  void SurfacesChanged() { dirty_ = true; }
  void AddAgent(NavAgent& agent);
  void RemoveAgent(NavAgent& agent);
  void UpdateAgents();

  Context& context_;
  NavBuildSettings settings_;
  NavGeometry extra_;
  std::unique_ptr<Detour> detour_;
  bool dirty_ = true;
  bool hasSources_ = false;  // some surface or extra geometry was ever given
  std::uint64_t revision_ = 0;
  std::vector<NavAgent*> agents_;
  int hook_ = 0;
};

}  // namespace engine
