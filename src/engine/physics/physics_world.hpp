#pragma once
// The physics world of a context, on Bullet: `Ctx().GetService<PhysicsWorld>()`.
//
// Each fixed physics step (0.02 s) it
//   1. takes the poses of moved objects (kinematic bodies, static colliders,
//      dynamic bodies that code teleported) and rebuilds changed shapes,
//   2. steps the simulation once,
//   3. gives the objects of dynamic bodies their new poses,
// and then delivers the step's events to the components of the objects
// involved (see docs/physics.md for their order).
//
// Units are metres, kilograms and seconds; axes are those of the scene (+Y up).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"

class btCollisionObject;

namespace engine {

class SceneObject;

// Handed to OnContact on both sides of a pair that began to touch: `collider`
// is the receiving side's own collider, `other` the one it touched.
struct Contact {
  Collider& collider;
  Collider& other;
  Vec3 point;             // world point between the two surfaces
  Vec3 normal;            // unit, from `other` towards `collider`
  Vec3 relativeVelocity;  // of `collider` relative to `other`, at the start of the contact

  SceneObject& OtherObject() const { return other.Object(); }
  // The other collider's capsule height in its own units (0 if it is not a capsule).
  float OtherCapsuleHeight() const;
};

struct RayHit {
  Collider* collider = nullptr;  // valid until the end of the frame
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
};

// Every layer.
inline constexpr std::uint32_t ALL_LAYERS = 0xFFFFFFFFu;
inline constexpr std::uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

enum class TriggerHits { Ignore, Include };

class PhysicsWorld final : public Service {
 public:
  explicit PhysicsWorld(Context& context);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Vec3 Gravity() const { return gravity_; }
  void SetGravity(Vec3 gravity);

  // The nearest collider on a layer of `layerMask` that the ray from `origin`
  // along `direction` meets within `maxDistance`. Triggers are skipped unless
  // asked for. A zero direction or a non-positive distance hits nothing.
  std::optional<RayHit> RayCast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask = ALL_LAYERS,
                                TriggerHits triggers = TriggerHits::Ignore);

  // Runs one physics step by hand (the frame loop does it through its hooks).
  void Step();

  std::size_t BodyCount() const { return bodies_.size(); }
  std::size_t ColliderCount() const { return colliders_.size(); }

  struct Bullet;  // the Bullet objects, private to the implementation
  struct OverlapProbe;

 private:
  friend class Collider;
  friend class RigidBody;

  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddBody(RigidBody& body);
  void RemoveBody(RigidBody& body);
  // A body's kinematic flag, mass or gravity changed.
  void BodySettingsChanged(RigidBody& body);
  // A collider's trigger flag, material or shape changed.
  void ColliderChanged(Collider& collider);

  void Attach(Collider& collider);
  void Detach(Collider& collider);
  void RebuildBody(RigidBody& body);
  void RemoveBodyFromWorld(RigidBody& body);
  void WakeOverlapping(const btCollisionObject& object);
  void PushPoses();
  void PullPoses();
  void CollectEvents();
  void DeliverEvents();

  Context& context_;
  std::unique_ptr<Bullet> bullet_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::vector<Collider*> colliders_;
  std::vector<RigidBody*> bodies_;
  std::uint64_t nextSequence_ = 1;
  int stepHook_ = 0;
  int eventHook_ = 0;

  // Pairs touching or overlapping after the last step, by the colliders'
  // sequence numbers (lower first).
  struct PairState {
    Ref<Collider> a, b;
    bool trigger = false;
    float depth = 0.0f;  // gap of the deepest point (negative: overlap)
    Vec3 point{0.0f};
    Vec3 normalOnA{0.0f};  // from b towards a
    Vec3 velocityOfA{0.0f};
  };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;
  std::map<PairKey, PairState> pairs_;
  std::map<PairKey, PairState> previousPairs_;
  bool eventsPending_ = false;
};

}  // namespace engine
