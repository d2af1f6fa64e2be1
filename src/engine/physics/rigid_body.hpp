#pragma once
// A rigid body: makes its object and the colliders under it (down to the next
// rigid body) move under physics.
//
// - Dynamic (the default): gravity and contacts move it; after every physics
//   step the object gets the body's pose. Moving the object from code
//   teleports the body there at the next step.
// - Kinematic: the body follows its object (the object is moved by code or
//   animation); it pushes dynamic bodies and is not pushed.
//
// Values set before the body is in the world are kept and applied when it
// enters.

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine {

class PhysicsWorld;

namespace physics_detail {
struct BodySlot;
}

class RigidBody final : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  // Kilograms; a non-positive or non-finite mass is refused (logged).
  float Mass() const { return mass_; }
  void SetMass(float mass);

  bool IsKinematic() const { return kinematic_; }
  // Becoming dynamic starts from rest.
  void SetKinematic(bool kinematic);

  bool UsesGravity() const { return useGravity_; }
  void SetUseGravity(bool useGravity);

  // Metres per second, world axes. A kinematic body reports the velocity it
  // followed its object with during the last step.
  Vec3 Velocity() const;
  void SetVelocity(Vec3 velocity);
  // Radians per second about the world axes.
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 velocity);

  // A body that does not turn (pieces sliding in a column, walking characters).
  bool FreezesRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);

  // Velocity lost per second (0 none).
  float LinearDamping() const { return linearDamping_; }
  void SetLinearDamping(float damping);
  float AngularDamping() const { return angularDamping_; }
  void SetAngularDamping(float damping);

  // A resting body sleeps until something touches it or it is woken.
  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  // A force (newtons) for the next step, or an instant change of momentum.
  void AddForce(Vec3 force);
  void AddImpulse(Vec3 impulse);

  bool InWorld() const;

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::BodySlot;

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<physics_detail::BodySlot> slot_;
  float mass_ = 1.0f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  bool freezeRotation_ = false;
  float linearDamping_ = 0.0f;
  float angularDamping_ = 0.05f;
  Vec3 pendingVelocity_{0.0f};
  Vec3 pendingAngularVelocity_{0.0f};
  Vec3 pendingForce_{0.0f};
};

}  // namespace engine
