#pragma once
// Internal to engine/nav: the Detour objects behind the mesh and the agents.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include "engine/core/math.hpp"
#include "engine/nav/nav_mesh.hpp"

namespace engine {

struct NavMesh::Detour {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  std::size_t polygons = 0;

  Detour() = default;
  ~Detour();
  Detour(const Detour&) = delete;
  Detour& operator=(const Detour&) = delete;

  // The nearest polygon within the box of `halfExtents` around `point`.
  bool Nearest(Vec3 point, Vec3 halfExtents, dtPolyRef* ref, Vec3* nearest) const;
};

namespace nav_detail {

// How far from the mesh agents and path ends may be and still be placed on it.
inline const Vec3 PLACE_EXTENTS{2.0f, 4.0f, 2.0f};
inline constexpr int MAX_CORRIDOR = 256;
inline constexpr int MAX_CORNERS = 16;

struct AgentState {
  dtPathCorridor corridor;
  bool placed = false;
  std::uint64_t revision = 0;
  Vec3 written{0.0f};  // the object position the agent wrote last
};

}  // namespace nav_detail
}  // namespace engine
