/*
 * Turns the neck and head towards a point by blending their animated rotations with a limited look
 * rotation, both measured in the chest's frame. Solve first takes back its own last turn if it is
 * still in place, then reads the animated pose, finds the wanted turn by trial, and eases the
 * stored turn and weight towards it. Those stored values carry over between frames, so a lost
 * target fades out instead of snapping.
 */
#include "engine/ik/look_at_solver.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ik/ik_system.hpp"

namespace engine::ik {

using anim::HumanBone;

void LookAtSolver::SetSkeleton(anim::Skeleton& skeleton) {
  skeleton_ = Ref<anim::Skeleton>(skeleton);
  searched_ = true;
}

void LookAtSolver::SetTarget(SceneObject* target) {
  target_ = Ref<SceneObject>(target);
  hasPoint_ = false;
}

void LookAtSolver::SetTargetPoint(Vec3 point) {
  target_.Reset();
  point_ = point;
  hasPoint_ = true;
}

void LookAtSolver::ClearTarget() {
  target_.Reset();
  hasPoint_ = false;
}

void LookAtSolver::OnEnabled() { Ctx().GetService<IkSystem>().Register(*this); }
void LookAtSolver::OnDisabled() {
  if (auto* system = Ctx().FindService<IkSystem>()) system->Unregister(*this);
}

bool LookAtSolver::FindBones() {
  if (!searched_) {
    searched_ = true;
    if (auto* s = Object().FindInChildren<anim::Skeleton>()) skeleton_ = Ref<anim::Skeleton>(*s);
  }
  const anim::Skeleton* s = skeleton_.Get();
  return s && s->Bone(HumanBone::Chest) && s->Bone(HumanBone::Neck) && s->Bone(HumanBone::Head);
}

Vec2 LookAtSolver::ClampedTurnTowards(Vec3 point, const SceneObject& chest, const SceneObject& head) const {
  // In the chest's frame +Z is ahead, so the limits follow the body: an offset of (1, 0, 1) is a
  // yaw of 45 degrees.
  const Vec3 d = glm::inverse(chest.Rotation()) * (point - head.Position());
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  if (flat < 1e-6f && std::abs(d.y) < 1e-6f) return {0.0f, 0.0f};
  const float yaw = glm::degrees(std::atan2(d.x, d.z));
  // The minus makes up negative: an offset of (0, 1, 1) gives -45, which the default upward limit
  // cuts to -30.
  const float pitch = glm::degrees(std::atan2(-d.y, flat));
  // A negative limit counts as 0, since std::clamp needs its lower bound not to exceed the upper
  // one.
  return {std::clamp(pitch, -std::max(0.0f, maxPitchUp), std::max(0.0f, maxPitchDown)),
          std::clamp(yaw, -std::max(0.0f, maxYaw), std::max(0.0f, maxYaw))};
}

void LookAtSolver::Apply(SceneObject& chest, SceneObject& neck, SceneObject& head, Quat neckAnimated, Quat headAnimated,
                         float pitch, float yaw, float w) const {
  const Quat frame = chest.Rotation();
  const float share = std::clamp(neckShare, 0.0f, 1.0f);
  const Quat neckLook = EulerToRotation({pitch * share, yaw * share, 0.0f});
  const Quat headLook = EulerToRotation({pitch, yaw, 0.0f});
  // The neck goes first, because it carries the head along. The head's world rotation then
  // replaces what it was carried to, so the shares do not add up: with a yaw of 50 and a share of
  // 0.4 the neck turns 20 and the head ends at 50, not 70.
  neck.SetRotation(frame * Slerp(neckAnimated, neckLook, w));
  head.SetRotation(frame * Slerp(headAnimated, headLook, w));
}

void LookAtSolver::Solve(float deltaTime) {
  if (!FindBones()) return;
  const anim::Skeleton& s = *skeleton_.Get();
  SceneObject& chest = *s.Bone(HumanBone::Chest);
  SceneObject& neck = *s.Bone(HumanBone::Neck);
  SceneObject& head = *s.Bone(HumanBone::Head);
  if (wrote_) {
    wrote_ = false;
    // An exact match with what was written means that nothing has posed the bone since. Without
    // this step the next blend would start from an already turned head.
    if (neck.LocalRotation() == neckWritten_) neck.SetLocalRotation(neckBefore_);
    if (head.LocalRotation() == headWritten_) head.SetLocalRotation(headBefore_);
  }
  const Quat inverseFrame = glm::inverse(chest.Rotation());
  const Quat neckAnimated = inverseFrame * neck.Rotation();
  const Quat headAnimated = inverseFrame * head.Rotation();
  const Quat neckLocal = neck.LocalRotation();
  const Quat headLocal = head.LocalRotation();

  bool hasTarget = HasTarget();
  // Without a usable target the last turn stays wanted, and only the weight falls.
  float wantPitch = pitch_, wantYaw = yaw_;
  const Vec3 point = target_ ? target_->Position() : point_;
  if (hasTarget && !(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z))) {
    if (!reportedBadTarget_) {
      reportedBadTarget_ = true;
      GetLog().Error("look-at of '", Object().Name(), "': the target is not a finite point; looking ahead instead");
    }
    hasTarget = false;
  }
  if (hasTarget) {
    // The head moves when the neck turns: aim from where it ends up, twice.
    Vec2 turn = ClampedTurnTowards(point, chest, head);
    for (int i = 0; i < 2; ++i) {
      Apply(chest, neck, head, neckAnimated, headAnimated, turn.x, turn.y, 1.0f);
      turn = ClampedTurnTowards(point, chest, head);
    }
    // The trial turns are taken back, since the solve may still end below without writing
    // anything.
    neck.SetLocalRotation(neckLocal);
    head.SetLocalRotation(headLocal);
    wantPitch = turn.x;
    wantYaw = turn.y;
  }
  const float wantWeight = hasTarget ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
  // Starting from rest the turn is taken as it is, and only the weight eases in.
  if (appliedWeight_ <= 0.0f) {
    pitch_ = wantPitch;
    yaw_ = wantYaw;
  }
  // The exponential makes the easing independent of the frame rate: at a smoothing of 8, one step
  // of 0.1 s covers 55 percent of the gap, and so do two of 0.05 s.
  const float k = smoothing > 0.0f ? 1.0f - std::exp(-smoothing * std::max(0.0f, deltaTime)) : 1.0f;
  pitch_ += (wantPitch - pitch_) * k;
  yaw_ += (wantYaw - yaw_) * k;
  appliedWeight_ += (wantWeight - appliedWeight_) * k;
  // Easing alone would never quite reach 0. The cut ends the fade and lets the next target start
  // from rest.
  if (appliedWeight_ < 1e-4f) {
    appliedWeight_ = 0.0f;
    return;
  }
  Apply(chest, neck, head, neckAnimated, headAnimated, pitch_, yaw_, appliedWeight_);
  neckBefore_ = neckLocal;
  headBefore_ = headLocal;
  // Read back from the bones, because the comparison in the next solve is exact.
  neckWritten_ = neck.LocalRotation();
  headWritten_ = head.LocalRotation();
  wrote_ = true;
}

}  // namespace engine::ik
