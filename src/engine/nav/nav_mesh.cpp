/*
 * Gathers world-space triangles from the scene's surfaces and the extra geometry, runs them
 * through Recast and hands the result to Detour, which answers position and path queries. Changes
 * to surfaces, settings or extra geometry set a dirty flag; queries and the frame hook go through
 * Query, which rebuilds on that flag once some source has been given. A build drops the old mesh
 * first and raises the revision, so a pointer from Query holds only until the next build. The
 * frame hook brings the mesh up to date before it updates the agents.
 */
#include "engine/nav/nav_mesh.hpp"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/world.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_detail.hpp"

namespace engine {

namespace {
// Bounds both the polygons and the corners in FindPath. A route through more polygons is cut short
// and so comes out as Partial.
constexpr int MAX_POLYS_PER_PATH = 512;
// Detour's filter passes a polygon when it shares a bit with the include flags, so BuildFrom must
// set this bit on the polygons and in the filter alike.
constexpr unsigned short WALK_FLAG = 1;

// Recast's messages go to our log.
class BuildContext final : public rcContext {
 public:
  explicit BuildContext(Log& log) : rcContext(true), log_(log) {}

 protected:
  // Forwards errors alone; Recast's warnings and progress messages are dropped.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) log_.Error("navigation build: ", std::string(msg, static_cast<std::size_t>(len)));
  }

 private:
  Log& log_;
};

// Frees a Recast object at the end of the scope, so each early return in BuildFrom releases what
// was allocated so far. It may hold null after a failed allocation, which is why callers test p
// before they dereference it. A copy would free the object twice, hence the deleted copies.
template <class T, void (*Free)(T*)>
struct Freed {
  T* p;
  explicit Freed(T* pointer) : p(pointer) {}
  ~Freed() { Free(p); }
  Freed(const Freed&) = delete;
  Freed& operator=(const Freed&) = delete;
  T* operator->() const { return p; }
  T& operator*() const { return *p; }
};

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// ---- Geometry

void NavGeometry::AddTriangles(const Mat4& toWorld, const std::vector<Vec3>& localVertices,
                               const std::vector<std::uint32_t>& localIndices, bool isWalkable) {
  // Taken before the new vertices go in, as it shifts the local indices past those already there:
  // with 8 vertices present, local index 2 becomes 10.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  for (Vec3 v : localVertices) vertices.push_back(Vec3(toWorld * Vec4(v, 1.0f)));
  // An incomplete triangle at the end is dropped: 7 indices give 2 triangles. One flag goes in for
  // each triangle, which keeps the flags parallel to the indices.
  for (std::size_t i = 0; i + 2 < localIndices.size(); i += 3) {
    indices.push_back(base + localIndices[i]);
    indices.push_back(base + localIndices[i + 1]);
    indices.push_back(base + localIndices[i + 2]);
    walkable.push_back(isWalkable ? 1 : 0);
  }
}

void NavGeometry::AddBox(const Mat4& toWorld, Vec3 center, Vec3 size, bool isWalkable) {
  const Vec3 h = size * 0.5f;
  std::vector<Vec3> v;
  // The bits of i choose the side on x, y and z, so corner 5 (binary 101) is at +x, -y, +z. The
  // face table below depends on this numbering.
  for (int i = 0; i < 8; ++i) {
    v.push_back(center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
  }
  // Two triangles a face: bottom, top, the four sides.
  const std::vector<std::uint32_t> faces = {0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2,
                                            1, 3, 7, 1, 7, 5, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
  AddTriangles(toWorld, v, faces, isWalkable);
}

void NavGeometry::Append(const NavGeometry& other) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  for (std::uint32_t i : other.indices) indices.push_back(base + i);
  walkable.insert(walkable.end(), other.walkable.begin(), other.walkable.end());
  // When `other` has fewer flags than triangles, the rest count as walkable. The flags here must
  // already be one a triangle before the call, or the appended ones would land on the wrong
  // triangles.
  walkable.resize(TriangleCount(), 1);
}

float NavPath::Length() const {
  float total = 0.0f;
  for (std::size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
  return total;
}

// ---- Surfaces

void NavSurface::SetWalkable(bool walkable) {
  walkable_ = walkable;
  Changed();
}

void NavSurface::SetBox(Vec3 size, Vec3 center) {
  isBox_ = true;
  size_ = size;
  center_ = center;
  Changed();
}

// Nothing is checked here; Collect validates the arrays when the mesh builds.
void NavSurface::SetMesh(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
  isBox_ = false;
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  Changed();
}

// A bad surface is logged and adds nothing, so the others still build. Passed on unchecked, a
// single bad index or vertex would make BuildFrom refuse the whole mesh.
void NavSurface::Collect(NavGeometry& out) const {
  const Mat4 toWorld = Object().LocalToWorld();
  if (isBox_) {
    if (!Finite(size_) || size_.x <= 0.0f || size_.y <= 0.0f || size_.z <= 0.0f) {
      GetLog().Error("navigation surface on '", Object().Name(), "': box size must be positive; skipped");
      return;
    }
    out.AddBox(toWorld, center_, size_, walkable_);
    return;
  }
  const bool badCount = indices_.empty() || indices_.size() % 3 != 0;
  const bool badIndex =
      std::any_of(indices_.begin(), indices_.end(), [&](std::uint32_t i) { return i >= vertices_.size(); });
  const bool badVertex = std::any_of(vertices_.begin(), vertices_.end(), [](Vec3 v) { return !Finite(v); });
  if (badCount || badIndex || badVertex) {
    GetLog().Error("navigation surface on '", Object().Name(), "': ",
                   badCount ? "index count is not a positive multiple of three"
                            : (badIndex ? "an index is out of range" : "a vertex is not finite"),
                   "; skipped");
    return;
  }
  out.AddTriangles(toWorld, vertices_, indices_, walkable_);
}

// A disabled surface is not part of a build, so its changes need no rebuild; OnEnabled marks the
// mesh when it comes back.
void NavSurface::Changed() {
  if (ActiveAndEnabled()) Ctx().GetService<NavMesh>().SurfacesChanged();
}

void NavSurface::OnEnabled() {
  NavMesh& mesh = Ctx().GetService<NavMesh>();
  // Stays set for good, even after the last surface is gone, so that Query still runs the build
  // that removes the old mesh.
  mesh.hasSources_ = true;
  mesh.SurfacesChanged();
}

void NavSurface::OnDisabled() {
  // This lookup may give null, so a surface can be disabled when there is no mesh service.
  if (NavMesh* mesh = Ctx().FindService<NavMesh>()) mesh->SurfacesChanged();
}

// ---- The mesh

NavMesh::NavMesh(Context& context) : context_(context) {
  // The hook captures this, so the destructor has to remove it.
  hook_ = context_.AddHook(FrameHook::Navigation, [this] { UpdateAgents(); });
}

NavMesh::~NavMesh() {
  context_.RemoveHook(hook_);
  // Agents may outlive the mesh; clearing their pointers keeps them from reaching a destroyed one.
  for (NavAgent* agent : agents_) agent->mesh_ = nullptr;
}

void NavMesh::SetSettings(const NavBuildSettings& settings) {
  settings_ = settings;
  dirty_ = true;
}

void NavMesh::SetExtraGeometry(NavGeometry geometry) {
  extra_ = std::move(geometry);
  // Pads missing flags as walkable and cuts surplus ones, so that the flags of surfaces appended
  // in Build line up with their triangles.
  extra_.walkable.resize(extra_.TriangleCount(), 1);
  hasSources_ = hasSources_ || extra_.TriangleCount() > 0;
  dirty_ = true;
}

bool NavMesh::Build() {
  NavGeometry geometry = extra_;
  for (NavSurface* surface : context_.GetWorld().FindAll<NavSurface>()) {
    if (surface->ActiveAndEnabled()) surface->Collect(geometry);
  }
  if (geometry.TriangleCount() == 0) {
    // The scene has no surfaces (any more): no mesh, and nothing wrong.
    dirty_ = false;
    if (detour_) context_.GetLog().Info("navigation mesh removed: the scene has no surfaces");
    detour_.reset();
    // Agents compare revisions, so removing the mesh has to count as a change too.
    ++revision_;
    return false;
  }
  return BuildFrom(geometry);
}

bool NavMesh::Ready() { return Query() != nullptr; }

// The flag is cleared whether or not the build succeeded, so a failing build is logged once and
// not retried every frame, until something changes again. Without any source nothing is built
// here, which leaves a mesh made directly with BuildFrom in place.
NavMesh::Detour* NavMesh::Query() {
  if (dirty_ && hasSources_) Build();
  dirty_ = false;
  return detour_ ? detour_.get() : nullptr;
}

// Does not build, so while a rebuild is pending this still counts the polygons of the old mesh.
std::size_t NavMesh::PolygonCount() const { return detour_ ? detour_->polygons : 0; }

// The old mesh goes before any check, so a failure leaves none, and the revision rises for failed
// builds as well.
bool NavMesh::BuildFrom(const NavGeometry& geometry) {
  dirty_ = false;
  detour_.reset();
  ++revision_;
  Log& log = context_.GetLog();
  const NavBuildSettings& s = settings_;
  const auto fail = [&](const char* why) {
    log.Error("navigation mesh not built: ", why);
    return false;
  };
  // Conditions written as !(x > 0) also refuse NaN, which a plain x <= 0 would let through.
  if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || !(s.agentHeight > 0.0f) || s.agentRadius < 0.0f ||
      s.agentMaxClimb < 0.0f || !(s.agentMaxSlope > 0.0f && s.agentMaxSlope < 90.0f)) {
    return fail("the build settings are out of range");
  }
  const std::size_t triangles = geometry.TriangleCount();
  if (triangles == 0) return fail("no geometry");
  // Checked up front because the slope loop below and Recast use the indices without bounds
  // checks.
  for (std::uint32_t i : geometry.indices) {
    if (i >= geometry.vertices.size()) return fail("an index is out of range");
  }
  for (Vec3 v : geometry.vertices) {
    if (!Finite(v)) return fail("a vertex is not finite");
  }

  // Triangles of either winding: walkable by the steepness of their normal.
  std::vector<float> verts;
  verts.reserve(geometry.vertices.size() * 3);
  for (Vec3 v : geometry.vertices) {
    verts.push_back(v.x);
    verts.push_back(v.y);
    verts.push_back(v.z);
  }
  std::vector<int> tris(geometry.indices.begin(), geometry.indices.end());
  // Triangles left at the null area are still rasterised, so obstacles and steep faces take up
  // space without being walkable.
  std::vector<unsigned char> areas(triangles, RC_NULL_AREA);
  const float cosSlope = std::cos(glm::radians(s.agentMaxSlope));
  bool anyWalkable = false;
  for (std::size_t t = 0; t < triangles; ++t) {
    // A triangle without a flag counts as walkable.
    if (t < geometry.walkable.size() && !geometry.walkable[t]) continue;
    const Vec3 a = geometry.vertices[geometry.indices[3 * t]];
    const Vec3 b = geometry.vertices[geometry.indices[3 * t + 1]];
    const Vec3 c = geometry.vertices[geometry.indices[3 * t + 2]];
    const Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // A triangle without area has no normal; skipping it avoids a division by zero.
    if (len <= 0.0f) continue;
    // The left side is the cosine of the slope, and the absolute value makes winding irrelevant.
    // With a limit of 45 degrees (0.707), a 30 degree slope gives 0.866 and passes, a 60 degree
    // one gives 0.5 and fails.
    if (std::abs(n.y) / len > cosSlope) {
      areas[t] = RC_WALKABLE_AREA;
      anyWalkable = true;
    }
  }
  if (!anyWalkable) return fail("nothing is walkable");

  BuildContext ctx(log);
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Recast counts in whole cells, so rounding goes to the cautious side: height and radius up,
  // climb down. A climb of 0.37 with cells 0.05 high becomes 7 cells, a radius of 0.32 with cells
  // 0.1 wide becomes 4.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // The settings are in cells across but Recast wants areas in cells, hence the squares: 4 becomes
  // 16, 20 becomes 400.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = 6;
  // Zero turns height sampling inside polygons off; other values are turned from cells into
  // metres.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(verts.data(), static_cast<int>(geometry.vertices.size()), cfg.bmin, cfg.bmax);
  // Room above the highest surface for an agent to stand there.
  cfg.bmax[1] += s.agentHeight;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  if (cfg.width <= 0 || cfg.height <= 0) return fail("the geometry has no extent");
  // Limits the grid to 16777216 columns, for example 4096 by 4096, about 410 m a side with 0.1 m
  // cells. The cast comes first because the product could overflow an int.
  if (static_cast<long long>(cfg.width) * cfg.height > 16LL * 1024 * 1024) {
    return fail("the geometry is too large for the cell size");
  }

  Freed<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
  if (!solid.p || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return fail("out of memory for the height field");
  }
  if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(geometry.vertices.size()), tris.data(), areas.data(),
                            static_cast<int>(triangles), *solid, cfg.walkableClimb)) {
    return fail("rasterising the triangles failed");
  }
  // The first filter makes low obstacles within the climb height walkable; the next two take away
  // ledges and places without headroom. They run last so that they also judge what the first one
  // added.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  Freed<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    return fail("building the compact height field failed");
  }
  // Shrinking the area by the agent radius lets paths treat an agent as a point. The distance
  // field and the regions are computed from the shrunken area, so this must come before them.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("eroding the walkable area failed");
  if (!rcBuildDistanceField(&ctx, *chf)) return fail("building the distance field failed");
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("building regions failed");

  Freed<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
  if (!contours.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
    return fail("building contours failed");
  }
  Freed<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh.p || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) {
    return fail("building polygons failed");
  }
  // Recast reports success even when erosion and region filtering leave nothing, so the empty
  // result is caught here.
  if (pmesh->npolys == 0) return fail("no walkable area is left (too narrow for the agent radius?)");
  Freed<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    return fail("building the height detail failed");
  }
  // Detour refers to vertices with 16-bit indices and reserves 0xffff, so a larger mesh does not
  // fit one tile.
  if (pmesh->nverts >= 0xffff) return fail("too many vertices for one tile");
  for (int i = 0; i < pmesh->npolys; ++i) {
    // Recast leaves the flags to the caller; a polygon without the flag would be invisible to
    // every query.
    pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? WALK_FLAG : 0;
  }

  // The parameters borrow the arrays of pmesh and dmesh, which must live until dtCreateNavMeshData
  // has copied them into its own block.
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Agent sizes go in here in metres, not in the cell counts of cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize)) return fail("creating the Detour data failed");

  auto detour = std::make_unique<Detour>();
  detour->mesh = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA the mesh owns the data once init succeeds. Until then it is ours, so
  // the failure branch frees it.
  if (!detour->mesh || dtStatusFailed(detour->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    dtFree(data);
    return fail("initialising the Detour mesh failed");
  }
  detour->query = dtAllocNavMeshQuery();
  // 2048 is the size of the search's node pool; a search that runs out of nodes may stop short and
  // end as a partial path. On failure here the Detour destructor releases the mesh together with
  // its data.
  if (!detour->query || dtStatusFailed(detour->query->init(detour->mesh, 2048))) {
    return fail("initialising the Detour query failed");
  }
  detour->filter.setIncludeFlags(WALK_FLAG);
  detour->filter.setExcludeFlags(0);
  detour->polygons = static_cast<std::size_t>(pmesh->npolys);
  detour_ = std::move(detour);
  log.Info("navigation mesh built: ", detour_->polygons, " polygons from ", triangles, " triangles");
  return true;
}

// The query refers to the mesh and so goes first. Either may be null when a build gave up half
// way.
NavMesh::Detour::~Detour() {
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
}

bool NavMesh::Detour::Nearest(Vec3 point, Vec3 halfExtents, dtPolyRef* ref, Vec3* nearest) const {
  float pt[3];
  const float center[3] = {point.x, point.y, point.z};
  const float ext[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  *ref = 0;
  // Detour reports success with a zero reference when the box holds no polygon, so both are
  // tested. On failure `nearest` keeps its old value.
  if (dtStatusFailed(query->findNearestPoly(center, ext, &filter, ref, pt)) || *ref == 0) return false;
  *nearest = Vec3(pt[0], pt[1], pt[2]);
  return true;
}

std::optional<NavSample> NavMesh::SamplePosition(Vec3 point, float maxDistance) {
  if (!Finite(point) || !(maxDistance > 0.0f)) return std::nullopt;
  Detour* d = Query();
  if (!d) return std::nullopt;
  dtPolyRef ref = 0;
  Vec3 nearest;
  // Detour searches a box, whose corners lie farther away than maxDistance, so the distance is
  // checked again below: with a limit of 1, a point 0.9 off in both x and z is 1.27 away and is
  // refused. The cap keeps the box finite for huge limits.
  if (!d->Nearest(point, Vec3(std::min(maxDistance, 1e4f)), &ref, &nearest)) return std::nullopt;
  const float distance = glm::length(nearest - point);
  if (distance > maxDistance) return std::nullopt;
  return NavSample{nearest, distance};
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls a straight
// line through that chain to get the corners. The status stays Invalid when there is no mesh, an
// end is not finite or too far from the mesh, or the search fails.
NavPath NavMesh::FindPath(Vec3 from, Vec3 to) {
  NavPath out;
  Detour* d = Query();
  if (!d || !Finite(from) || !Finite(to)) return out;
  dtPolyRef startRef = 0, endRef = 0;
  Vec3 start, end;
  if (!d->Nearest(from, nav_detail::PLACE_EXTENTS, &startRef, &start) ||
      !d->Nearest(to, nav_detail::PLACE_EXTENTS, &endRef, &end)) {
    return out;
  }
  dtPolyRef polys[MAX_POLYS_PER_PATH];
  int count = 0;
  // Detour reads three floats from each pointer, so this relies on x, y and z lying next to each
  // other in Vec3.
  const dtStatus status =
      d->query->findPath(startRef, endRef, &start.x, &end.x, &d->filter, polys, &count, MAX_POLYS_PER_PATH);
  if (dtStatusFailed(status) || count == 0) return out;
  Vec3 target = end;
  // When the goal cannot be reached, Detour returns the chain to the polygon it found closest to
  // it. The path then ends at the point of that polygon nearest to the goal, as the goal itself
  // lies outside the chain.
  const bool partial = polys[count - 1] != endRef;
  if (partial) d->query->closestPointOnPoly(polys[count - 1], &end.x, &target.x, nullptr);
  std::vector<float> straight(3 * MAX_POLYS_PER_PATH);
  int corners = 0;
  d->query->findStraightPath(&start.x, &target.x, polys, count, straight.data(), nullptr, nullptr, &corners,
                             MAX_POLYS_PER_PATH);
  for (int i = 0; i < corners; ++i) out.corners.emplace_back(straight[3 * i], straight[3 * i + 1], straight[3 * i + 2]);
  out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return out;
}

// ---- Agents

void NavMesh::AddAgent(NavAgent& agent) {
  // Adding an agent twice must not list it twice, or it would move twice a frame.
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
  agent.mesh_ = this;
}

void NavMesh::RemoveAgent(NavAgent& agent) {
  std::erase(agents_, &agent);
  agent.mesh_ = nullptr;
}

void NavMesh::UpdateAgents() {
  if (agents_.empty()) {
    // Builds even without agents, so a scene's mesh is ready before its first query.
    if (dirty_ && hasSources_) Query();
    return;
  }
  Query();
  const float dt = context_.GetClock().FrameTime();
  // An update may add or remove agents, which would invalidate iterators into agents_, so the loop
  // runs over a copy. Agents added meanwhile wait for the next update.
  const std::vector<NavAgent*> agents = agents_;
  for (NavAgent* agent : agents) {
    if (std::find(agents_.begin(), agents_.end(), agent) == agents_.end()) continue;  // removed meanwhile
    // A failing agent is logged and the remaining ones still get their update.
    try {
      agent->Update(dt);
    } catch (const std::exception& e) {
      context_.GetLog().Error("navigation agent of '", agent->Object().Name(), "' failed: ", e.what());
    }
  }
}

}  // namespace engine
