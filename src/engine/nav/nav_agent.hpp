#pragma once
// A path-following agent on the navigation mesh. It moves its object every
// frame (in the navigation phase, after routines): it plans a path to its
// destination, steers towards the next corner of the straight path with its
// speed and acceleration, brakes to stop within its stopping distance, and
// keeps the object on the mesh.
//
// Root motion: a velocity set with SetVelocity is used as it is for the next
// update (the animation then drives the agent along the mesh); steering takes
// over again from that velocity afterwards. Moving the object from code puts
// the agent where the object now is (along the mesh, not through walls).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/nav/nav_mesh.hpp"

namespace engine {

namespace nav_detail {
struct AgentState;
}

class NavAgent final : public Component {
 public:
  NavAgent();
  ~NavAgent() override;

  // Plans a path to `target` at the next navigation update (PathPending is
  // true until then). False when a mesh exists and `target` is nowhere near it.
  bool SetDestination(Vec3 target);
  Vec3 Destination() const { return destination_; }
  bool PathPending() const { return pathPending_; }
  bool HasPath() const { return hasPath_; }
  NavPathStatus PathStatus() const { return pathStatus_; }
  // Drops the path; the agent stays where it is.
  void ResetPath();

  // Along the path to the destination, metres; 0 without a path.
  float RemainingDistance() const { return remaining_; }
  // The velocity steering wants now (zero when stopped or arrived).
  Vec3 DesiredVelocity() const { return desiredVelocity_; }
  // The velocity it moved with in the last update.
  Vec3 Velocity() const { return velocity_; }
  // Used as it is for the next update (root motion).
  void SetVelocity(Vec3 velocity);

  // Moves to the mesh point nearest `position` at once, dropping the path.
  bool Warp(Vec3 position);
  // On the mesh (placed), and its position there.
  bool OnMesh() const;
  Vec3 MeshPosition() const;
  // The corners still ahead, the last one the path's end.
  std::vector<Vec3> Corners() const;

  float speed = 3.5f;             // top speed, m/s
  float acceleration = 8.0f;      // m/s²
  float angularSpeed = 120.0f;    // degrees per second
  float stoppingDistance = 0.0f;  // metres short of the destination to stop
  bool autoBraking = true;        // slow down to stop at the stopping distance
  bool updateRotation = true;     // turn the object to face where it moves
  float baseOffset = 0.0f;        // the object's height above the mesh

  bool IsStopped() const { return stopped_; }
  void SetStopped(bool stopped) { stopped_ = stopped; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class NavMesh;
  void Update(float dt);
  bool Place(Vec3 position);
  void Plan();
  void Steer(float dt);
  float MeasureRemaining(std::vector<Vec3>* corners) const;
  void WriteObject();

  NavMesh* mesh_ = nullptr;
  std::unique_ptr<nav_detail::AgentState> state_;
  Vec3 destination_{0.0f};
  bool hasDestination_ = false;
  bool pathPending_ = false;
  bool hasPath_ = false;
  NavPathStatus pathStatus_ = NavPathStatus::Invalid;
  bool stopped_ = false;
  float remaining_ = 0.0f;
  Vec3 desiredVelocity_{0.0f};
  Vec3 velocity_{0.0f};
  Vec3 forcedVelocity_{0.0f};
  bool velocityForced_ = false;
  bool warnedOffMesh_ = false;
};

}  // namespace engine
