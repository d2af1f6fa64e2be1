/*
 * Moves an object over the navigation mesh along a Detour path corridor, whose position is the
 * agent's real place; the object is written from it, raised by `baseOffset`. SetDestination only
 * marks a path as pending. Update then places the agent if needed, takes in outside moves, plans
 * and steers, in that order, since planning starts from the corridor's current polygon. The
 * corridor exists only between OnEnabled and OnDisabled, and it is usable only while `placed` is
 * set.
 */
#include "engine/nav/nav_agent.hpp"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/nav/nav_detail.hpp"

namespace engine {

using nav_detail::AgentState;
using nav_detail::MAX_CORNERS;
using nav_detail::MAX_CORRIDOR;
using nav_detail::PLACE_EXTENTS;

namespace {
constexpr float ARRIVE_EPSILON = 0.005f;  // metres: closer than this counts as there
constexpr float EXTERNAL_MOVE = 1e-4f;    // metres: the object was moved by someone else
constexpr float TURN_MIN_SPEED = 0.05f;   // m/s: slower than this the agent does not turn
constexpr int MAX_POLYS = 512;

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 ToVec(const float* p) { return Vec3(p[0], p[1], p[2]); }
}  // namespace

// Defined here, where AgentState is a complete type, as the owning pointer needs to destroy it.
NavAgent::NavAgent() = default;
NavAgent::~NavAgent() = default;

void NavAgent::OnEnabled() {
  state_ = std::make_unique<AgentState>();
  state_->corridor.init(MAX_CORRIDOR);
  Ctx().GetService<NavMesh>().AddAgent(*this);
  hasPath_ = false;
  // A destination set before enabling, or kept from an earlier time, is planned on the next
  // update.
  pathPending_ = hasDestination_;
}

void NavAgent::OnDisabled() {
  if (mesh_) mesh_->RemoveAgent(*this);
  state_.reset();
  hasPath_ = false;
  velocity_ = desiredVelocity_ = Vec3(0.0f);
}

bool NavAgent::SetDestination(Vec3 target) {
  if (!Finite(target)) {
    GetLog().Error("navigation agent of '", Object().Name(), "': destination is not finite");
    return false;
  }
  NavMesh::Detour* d = Ctx().GetService<NavMesh>().Query();
  // Without a mesh the destination is accepted unchecked, and Plan looks it up later. With one, a
  // target too far from it is refused and the earlier destination stays in force.
  if (d) {
    dtPolyRef ref = 0;
    Vec3 nearest;
    if (!d->Nearest(target, PLACE_EXTENTS, &ref, &nearest)) return false;
  }
  destination_ = target;
  hasDestination_ = true;
  pathPending_ = true;
  return true;
}

void NavAgent::ResetPath() {
  hasDestination_ = false;
  pathPending_ = false;
  hasPath_ = false;
  pathStatus_ = NavPathStatus::Invalid;
  remaining_ = 0.0f;
  desiredVelocity_ = Vec3(0.0f);
  // Shrinks the corridor to the polygon the agent stands on, so it keeps its place but has no way
  // ahead.
  if (state_ && state_->placed) state_->corridor.reset(state_->corridor.getFirstPoly(), state_->corridor.getPos());
}

void NavAgent::SetVelocity(Vec3 velocity) {
  if (!Finite(velocity)) return;
  // Holds for one Steer, which uses it in place of the steered velocity, without the acceleration
  // limit and even when stopped. A second call before then replaces the first.
  forcedVelocity_ = velocity;
  velocityForced_ = true;
}

bool NavAgent::OnMesh() const { return state_ && state_->placed; }

Vec3 NavAgent::MeshPosition() const {
  return OnMesh() ? ToVec(state_->corridor.getPos()) : Object().Position() - UP * baseOffset;
}

bool NavAgent::Warp(Vec3 position) {
  if (!state_ || !Finite(position)) return false;
  NavMesh::Detour* d = Ctx().GetService<NavMesh>().Query();
  if (!d) return false;
  dtPolyRef ref = 0;
  Vec3 nearest;
  if (!d->Nearest(position, PLACE_EXTENTS, &ref, &nearest)) return false;
  // Detour takes a point as three floats in a row, so the address of x stands for the whole
  // vector.
  state_->corridor.reset(ref, &nearest.x);
  state_->placed = true;
  state_->revision = Ctx().GetService<NavMesh>().Revision();
  // Unlike Place, a warp gives up the destination, so the agent stays where it was put.
  hasDestination_ = false;
  pathPending_ = false;
  hasPath_ = false;
  remaining_ = 0.0f;
  velocity_ = desiredVelocity_ = Vec3(0.0f);
  velocityForced_ = false;
  WriteObject();
  return true;
}

std::vector<Vec3> NavAgent::Corners() const {
  std::vector<Vec3> out;
  MeasureRemaining(&out);
  return out;
}

bool NavAgent::Place(Vec3 position) {
  NavMesh::Detour* d = mesh_ ? mesh_->Query() : nullptr;
  if (!d) return false;
  dtPolyRef ref = 0;
  Vec3 nearest;
  if (!d->Nearest(position, PLACE_EXTENTS, &ref, &nearest)) return false;
  state_->corridor.reset(ref, &nearest.x);
  state_->placed = true;
  state_->revision = mesh_->Revision();
  hasPath_ = false;
  // The old corridor is gone, so a destination that is still wanted needs a new path from here.
  pathPending_ = hasDestination_;
  WriteObject();
  return true;
}

void NavAgent::Update(float dt) {
  if (!state_ || !mesh_) return;
  NavMesh::Detour* d = mesh_->Query();
  AgentState& s = *state_;
  if (!d) {
    // The destination itself is kept: once a mesh is there again, the agent is placed anew and
    // Place marks the path as pending.
    s.placed = false;
    pathPending_ = false;
    hasPath_ = false;
    remaining_ = 0.0f;
    velocity_ = desiredVelocity_ = Vec3(0.0f);
    return;
  }
  // A new revision means the corridor's polygon references belong to an earlier mesh and must not
  // be used with this one.
  if (!s.placed || s.revision != mesh_->Revision()) {
    if (!Place(Object().Position() - UP * baseOffset)) {
      // Placing is tried again on each update, but the warning comes once until a placement
      // succeeds.
      if (!warnedOffMesh_) {
        GetLog().Warning("navigation agent of '", Object().Name(), "' is not near the navigation mesh");
        warnedOffMesh_ = true;
      }
      pathPending_ = false;
      return;
    }
    warnedOffMesh_ = false;
  } else {
    // Moved by code since the last update: follow along the mesh.
    const Vec3 now = Object().Position();
    if (glm::length(now - s.written) > EXTERNAL_MOVE) {
      const Vec3 feet = now - UP * baseOffset;
      // The corridor slides along the mesh towards the new spot, so the agent can end up short of
      // it when an edge is in the way. WriteObject then puts the object where the corridor is.
      s.corridor.movePosition(&feet.x, d->query, &d->filter);
    }
  }
  if (pathPending_) Plan();
  Steer(dt);
}

void NavAgent::Plan() {
  NavMesh::Detour* d = mesh_->Query();
  AgentState& s = *state_;
  pathPending_ = false;
  dtPolyRef endRef = 0;
  Vec3 end;
  if (!hasDestination_ || !d->Nearest(destination_, PLACE_EXTENTS, &endRef, &end)) {
    hasPath_ = false;
    pathStatus_ = NavPathStatus::Invalid;
    remaining_ = 0.0f;
    return;
  }
  dtPolyRef polys[MAX_POLYS];
  int count = 0;
  const Vec3 start = ToVec(s.corridor.getPos());
  const dtStatus status =
      d->query->findPath(s.corridor.getFirstPoly(), endRef, &start.x, &end.x, &d->filter, polys, &count, MAX_POLYS);
  if (dtStatusFailed(status) || count == 0) {
    hasPath_ = false;
    pathStatus_ = NavPathStatus::Invalid;
    remaining_ = 0.0f;
    return;
  }
  Vec3 target = end;
  // When the goal cannot be reached, findPath still succeeds with a path to the polygon nearest to
  // it. The last polygon then differs from the goal's, and the target moves to the point on it
  // closest to the goal.
  const bool partial = polys[count - 1] != endRef;
  if (partial) d->query->closestPointOnPoly(polys[count - 1], &end.x, &target.x, nullptr);
  s.corridor.setCorridor(&target.x, polys, std::min(count, MAX_CORRIDOR));
  hasPath_ = true;
  pathStatus_ = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  remaining_ = MeasureRemaining(nullptr);
}

// Adds up the straight pieces from the agent through the next corners, and hands out those corners
// if asked. Corners 3 m and then 4 m further on give 7. Without a path or a placed agent the
// result is 0.
float NavAgent::MeasureRemaining(std::vector<Vec3>* corners) const {
  if (!hasPath_ || !state_ || !state_->placed || !mesh_) return 0.0f;
  NavMesh::Detour* d = mesh_->Query();
  if (!d) return 0.0f;
  const dtPathCorridor& corridor = state_->corridor;
  float verts[3 * MAX_CORNERS];
  unsigned char flags[MAX_CORNERS];
  dtPolyRef polys[MAX_CORNERS];
  const int n =
      const_cast<dtPathCorridor&>(corridor).findCorners(verts, flags, polys, MAX_CORNERS, d->query, &d->filter);
  Vec3 at = ToVec(corridor.getPos());
  float total = 0.0f;
  for (int i = 0; i < n; ++i) {
    const Vec3 c = ToVec(&verts[3 * i]);
    total += glm::length(c - at);
    at = c;
    if (corners) corners->push_back(c);
  }
  // More corners than looked at: the rest of the way is at least straight to the end.
  if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) {
    const Vec3 target = ToVec(corridor.getTarget());
    total += glm::length(target - at);
    // With no corner found, the target serves as the only one, so Steer still has a direction to
    // go.
    if (corners && n == 0) corners->push_back(target);
  }
  return total;
}

void NavAgent::Steer(float dt) {
  NavMesh::Detour* d = mesh_->Query();
  AgentState& s = *state_;
  const Vec3 position = ToVec(s.corridor.getPos());

  // Steering: towards the next corner, braking to stop at the stopping distance.
  Vec3 desired(0.0f);
  std::vector<Vec3> corners;
  if (hasPath_) remaining_ = MeasureRemaining(&corners);
  // The way left before the stopping distance begins; it is negative once the agent is inside it.
  const float room = remaining_ - std::max(stoppingDistance, 0.0f);
  if (hasPath_ && !stopped_ && room > ARRIVE_EPSILON) {
    for (Vec3 c : corners) {
      Vec3 dir = c - position;
      // Steering is level, as the mesh sets the height. A corner straight above or below has no
      // level direction, and the next one is tried.
      dir.y = 0.0f;
      const float len = glm::length(dir);
      if (len < 1e-4f) continue;
      float want = std::max(speed, 0.0f);
      // The highest speed from which the agent can still stop within `room`, from v * v = 2 * a *
      // s: with an acceleration of 8 and 1 m left it is 4 m/s. The floor of 0.01 keeps an agent
      // without acceleration from wanting no speed at all.
      if (autoBraking) want = std::min(want, std::sqrt(2.0f * std::max(acceleration, 0.01f) * room));
      desired = dir / len * want;
      break;
    }
  }
  desiredVelocity_ = desired;

  Vec3 v = velocity_;
  if (velocityForced_) {
    v = forcedVelocity_;
    velocityForced_ = false;
  } else if (stopped_) {
    v = Vec3(0.0f);
  } else {
    Vec3 change = desired - v;
    // The velocity changes by at most this much per frame, in direction as well as speed: an
    // acceleration of 8 over 0.02 s allows 0.16 m/s.
    const float most = std::max(acceleration, 0.0f) * dt;
    const float len = glm::length(change);
    if (len > most && len > 0.0f) change *= most / len;
    v += change;
    // Never past the stopping point.
    const float travel = glm::length(v) * dt;
    // A step of 0.1 m with 0.05 m of room is halved, and with no room left the agent stands still.
    if (hasPath_ && travel > 0.0f && travel > room) v *= std::max(room, 0.0f) / travel;
    if (!hasPath_ && glm::length(desired) == 0.0f && glm::length(v) < 1e-3f) v = Vec3(0.0f);
  }

  if (glm::length(v) > 0.0f && dt > 0.0f) {
    // The corridor keeps the step on the mesh, so the agent may move less than this. `velocity_`
    // still holds the velocity asked for, not the distance made.
    const Vec3 next = position + v * dt;
    s.corridor.movePosition(&next.x, d->query, &d->filter);
  }
  velocity_ = v;
  // Measured again, because the move has changed the distance that was found before steering.
  if (hasPath_) remaining_ = MeasureRemaining(nullptr);

  WriteObject();
  if (updateRotation) {
    Vec3 flat(v.x, 0.0f, v.z);
    if (glm::length(flat) > TURN_MIN_SPEED) {
      SceneObject& o = Object();
      const Quat from = o.Rotation();
      const Quat to = LookRotation(flat, UP);
      const float angle = AngleBetween(from, to);
      const float most = std::max(angularSpeed, 0.0f) * dt;
      // Turns by at most `most`: with an angle of 90 and 6 allowed, Slerp goes 1/15 of the way. A
      // smaller angle is closed at once, so the turn does not overshoot.
      o.SetRotation(angle <= most || angle <= 0.0f ? to : Slerp(from, to, most / angle));
    }
  }
}

void NavAgent::WriteObject() {
  if (!state_ || !state_->placed) return;
  const Vec3 p = ToVec(state_->corridor.getPos()) + UP * baseOffset;
  Object().SetPosition(p);
  // Read back rather than taken from `p`, so that rounding in the object's transform does not look
  // like an outside move in the next update.
  state_->written = Object().Position();
}

}  // namespace engine
