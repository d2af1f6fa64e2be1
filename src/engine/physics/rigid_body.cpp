/*
 * Forwards calls on a body to Bullet, or stores them while it is outside the world. Velocities,
 * forces and impulses go straight to the Bullet body when InWorld() holds and the body is dynamic.
 * Mass, gravity, kinematic, rotation and damping settings are written to fields first, then
 * announced through BodySettingsChanged once world_ is set. Enabling registers the body with the
 * PhysicsWorld service; disabling takes it out again.
 */
#include "engine/physics/rigid_body.hpp"

#include <cmath>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/physics/bullet_slots.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

using physics_detail::FromBullet;
using physics_detail::ToBullet;

namespace {
bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// Defined here, where BodySlot is complete: the header only forward-declares it, and unique_ptr
// cannot delete an incomplete type.
RigidBody::RigidBody() = default;
RigidBody::~RigidBody() = default;

bool RigidBody::InWorld() const { return slot_ && slot_->inWorld; }

void RigidBody::SetMass(float mass) {
  // NaN compares false with everything, so the range test alone would let it through. AddImpulse
  // divides by mass_ and relies on it staying above zero.
  if (!std::isfinite(mass) || mass <= 0.0f) {
    GetLog().Error("rigid body on '", Object().Name(), "': mass must be positive and finite, not ", mass, "; keeping ",
                   mass_);
    return;
  }
  mass_ = mass;
  if (world_) world_->BodySettingsChanged(*this);
}

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  // Cleared before the world is told, so BodySettingsChanged finds no stored motion from the
  // previous mode.
  pendingVelocity_ = Vec3(0.0f);
  pendingAngularVelocity_ = Vec3(0.0f);
  if (world_) world_->BodySettingsChanged(*this);
}

void RigidBody::SetUseGravity(bool useGravity) {
  if (useGravity_ == useGravity) return;
  useGravity_ = useGravity;
  if (world_) world_->BodySettingsChanged(*this);
}

Vec3 RigidBody::Velocity() const {
  if (InWorld()) return FromBullet(slot_->body->getLinearVelocity());
  return pendingVelocity_;
}

void RigidBody::SetVelocity(Vec3 velocity) {
  if (!Finite(velocity)) {
    GetLog().Error("rigid body on '", Object().Name(), "': velocity is not finite");
    return;
  }
  pendingVelocity_ = velocity;
  if (InWorld() && !kinematic_) {
    slot_->body->setLinearVelocity(ToBullet(velocity));
    // Bullet does not move a sleeping body, so the new velocity needs this wake-up to take effect.
    slot_->body->activate(true);
  }
}

Vec3 RigidBody::AngularVelocity() const {
  if (InWorld()) return FromBullet(slot_->body->getAngularVelocity());
  return pendingAngularVelocity_;
}

void RigidBody::SetAngularVelocity(Vec3 velocity) {
  if (!Finite(velocity)) {
    GetLog().Error("rigid body on '", Object().Name(), "': angular velocity is not finite");
    return;
  }
  pendingAngularVelocity_ = velocity;
  if (InWorld() && !kinematic_) {
    slot_->body->setAngularVelocity(ToBullet(velocity));
    slot_->body->activate(true);
  }
}

void RigidBody::SetFreezeRotation(bool freeze) {
  if (freezeRotation_ == freeze) return;
  freezeRotation_ = freeze;
  if (world_) world_->BodySettingsChanged(*this);
}

void RigidBody::SetLinearDamping(float damping) {
  if (!std::isfinite(damping) || damping < 0.0f) return;
  linearDamping_ = damping;
  if (world_) world_->BodySettingsChanged(*this);
}

void RigidBody::SetAngularDamping(float damping) {
  if (!std::isfinite(damping) || damping < 0.0f) return;
  angularDamping_ = damping;
  if (world_) world_->BodySettingsChanged(*this);
}

bool RigidBody::IsSleeping() const {
  return InWorld() && !kinematic_ && slot_->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::Sleep() {
  if (!InWorld() || kinematic_) return;
  // Zeroed before the state changes, so a later wake-up does not resume the old motion.
  slot_->body->setLinearVelocity(btVector3(0, 0, 0));
  slot_->body->setAngularVelocity(btVector3(0, 0, 0));
  slot_->body->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
  if (InWorld() && !kinematic_) slot_->body->activate(true);
}

void RigidBody::AddForce(Vec3 force) {
  if (!Finite(force)) return;
  if (InWorld() && !kinematic_) {
    slot_->body->applyCentralForce(ToBullet(force));
    slot_->body->activate(true);
  } else {
    // Stored forces add up: 3 N and then 2 N along one axis leave 5 N pending.
    pendingForce_ += force;
  }
}

void RigidBody::AddImpulse(Vec3 impulse) {
  if (!Finite(impulse) || kinematic_) return;
  if (InWorld()) {
    slot_->body->applyCentralImpulse(ToBullet(impulse));
    slot_->body->activate(true);
  } else {
    // Kept as a velocity change at the current mass: 6 N·s on 2 kg adds 3 m/s, and a later SetMass
    // does not rescale it.
    pendingVelocity_ += impulse / mass_;
  }
}

void RigidBody::OnEnabled() { Ctx().GetService<PhysicsWorld>().AddBody(*this); }

void RigidBody::OnDisabled() {
  if (world_) world_->RemoveBody(*this);
}

}  // namespace engine
