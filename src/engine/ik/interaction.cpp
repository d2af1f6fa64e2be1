/*
 * Turns started and stopped grips into goals and weights for the body solver's hands.
 * StartInteraction and StopInteraction change a hand's state, and Advance then moves its progress
 * and passes on position, rotation and weights. `running` marks a grip that holds, while `driving`
 * lasts until the weight is back at 0. Each hand copies the object's times and grip, so it can
 * still let go smoothly once the object is gone.
 */
#include "engine/ik/interaction.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"
#include "engine/ik/ik_system.hpp"
#include "engine/ik/look_at_solver.hpp"

namespace engine::ik {

namespace {
// Flat at both ends, so the weight starts and stops softly: 0.25 gives 0.0625 * 2.5 = 0.156, and
// 0.5 gives 0.5.
float Ease(float t) { return t * t * (3.0f - 2.0f * t); }
// A time near zero or below gives 10000 per second instead of a division by zero, so a frame of
// 0.1 ms or more completes the change.
float PerSecond(float seconds) { return seconds > 1e-4f ? 1.0f / seconds : 1e4f; }
}  // namespace

Vec3 InteractionObject::GripPosition() const { return Object().Position(); }

Quat InteractionObject::GripRotation() const {
  const Quat r = Object().Rotation();
  const Vec3 forward = r * FORWARD;
  const Vec3 back = r * twistAxis;
  // Only the part of the twist axis at right angles to the forward can serve as up. When almost
  // nothing is left its direction means nothing, hence the fallback below.
  const Vec3 across = back - forward * glm::dot(back, forward);
  if (glm::length(across) < 1e-5f) return r;
  return LookRotation(forward, across);
}

void InteractionSystem::SetSolver(BodyIkSolver& solver) {
  solver_ = Ref<BodyIkSolver>(solver);
  searched_ = true;
}

BodyIkSolver* InteractionSystem::Solver() {
  if (!searched_) {
    searched_ = true;
    if (auto* s = Object().FindInChildren<BodyIkSolver>()) solver_ = Ref<BodyIkSolver>(*s);
  }
  return solver_.Get();
}

bool InteractionSystem::StartInteraction(Effector effector, InteractionObject& object, bool interrupt) {
  Hand& h = HandOf(effector);
  // A hand that is still letting go is not running, so it takes a new object without `interrupt`.
  // Its progress is kept, and the weight rises from where it stands.
  if (h.running && h.object && !interrupt) return false;
  h.object = Ref<InteractionObject>(object);
  h.running = true;
  h.driving = true;
  h.reachTime = object.reachTime;
  h.releaseTime = object.releaseTime;
  h.rotationWeight = std::clamp(object.rotationWeight, 0.0f, 1.0f);
  h.position = object.GripPosition();
  h.rotation = object.GripRotation();
  return true;
}

bool InteractionSystem::StopInteraction(Effector effector) {
  Hand& h = HandOf(effector);
  const bool was = h.running && h.object;
  // `driving` stays set, so Advance goes on lowering the weight at the last grip it stored.
  h.running = false;
  h.object.Reset();
  return was;
}

bool InteractionSystem::InInteraction(Effector effector) const {
  const Hand& h = HandOf(effector);
  return h.running && h.object;
}

bool InteractionSystem::InInteraction() const {
  return InInteraction(Effector::LeftHand) || InInteraction(Effector::RightHand);
}

InteractionObject* InteractionSystem::CurrentObject(Effector effector) const {
  const Hand& h = HandOf(effector);
  return h.running ? h.object.Get() : nullptr;
}

float InteractionSystem::EffectorWeight(Effector effector) const { return Ease(HandOf(effector).progress); }

void InteractionSystem::SetLookAtSolver(LookAtSolver* solver) { lookAt_ = Ref<LookAtSolver>(solver); }
LookAtSolver* InteractionSystem::GetLookAtSolver() const { return lookAt_.Get(); }

void InteractionSystem::OnEnabled() { Ctx().GetService<IkSystem>().Register(*this); }
void InteractionSystem::OnDisabled() {
  if (auto* system = Ctx().FindService<IkSystem>()) system->Unregister(*this);
}

void InteractionSystem::Advance(float deltaTime) {
  const float dt = std::isfinite(deltaTime) ? std::max(0.0f, deltaTime) : 0.0f;
  BodyIkSolver* solver = Solver();
  for (int e = 0; e < EFFECTOR_COUNT; ++e) {
    Hand& h = hands_[static_cast<std::size_t>(e)];
    if (!h.driving) continue;
    if (h.running && !h.object) h.running = false;  // the object was destroyed: let go
    if (h.running) {
      h.position = h.object->GripPosition();
      h.rotation = h.object->GripRotation();
      h.progress = std::min(1.0f, h.progress + dt * PerSecond(h.reachTime));
    } else {
      h.progress = std::max(0.0f, h.progress - dt * PerSecond(h.releaseTime));
    }
    const float w = Ease(h.progress);
    // The final weight of 0 is written here too, which is why `driving` is cleared only
    // afterwards.
    if (solver) solver->SetGoal(static_cast<Effector>(e), h.position, h.rotation, w, w * h.rotationWeight);
    // Once let go completely the goal is left to others.
    if (!h.running && h.progress <= 0.0f) h.driving = false;
  }
}

}  // namespace engine::ik
