#pragma once
// Turns a character's neck and head towards a target after the animation
// and the body solver have posed it. The look is measured in the chest's
// frame: a turn to the side (yaw) and up or down (pitch, positive down),
// each kept within natural limits and shared between the neck and the head.
// The turn and its weight follow the target smoothly; without a target the
// head goes back to its animated pose. Like the body solver it undoes its
// own last turn when nothing has posed the neck and head since.

#include "engine/anim/skeleton.hpp"
#include "engine/core/component.hpp"
#include "engine/core/context.hpp"

namespace engine::ik {

class LookAtSolver final : public Component {
 public:
  // The skeleton to turn; none set: the first Skeleton on this object or
  // its children, looked up when the solver first runs.
  void SetSkeleton(anim::Skeleton& skeleton);

  // The object to look at (null: none); a fixed point instead.
  void SetTarget(SceneObject* target);
  void SetTargetPoint(Vec3 point);
  void ClearTarget();
  SceneObject* Target() const { return target_.Get(); }
  bool HasTarget() const { return target_ || hasPoint_; }

  float weight = 1.0f;         // 0 ... 1
  float maxYaw = 70.0f;        // degrees to either side
  float maxPitchUp = 30.0f;    // degrees
  float maxPitchDown = 45.0f;  // degrees
  float neckShare = 0.4f;      // share of the turn taken by the neck, the rest by the head
  float smoothing = 8.0f;      // per second; 0 turns at once

  // The turn applied in the last solve, degrees: x pitch (down +), y yaw (right +).
  Vec2 CurrentTurn() const { return {pitch_, yaw_}; }
  float CurrentWeight() const { return appliedWeight_; }

  // Turns neck and head (the IK system calls it once per frame).
  void Solve(float deltaTime);

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  bool FindBones();
  Vec2 ClampedTurnTowards(Vec3 point, const SceneObject& chest, const SceneObject& head) const;
  void Apply(SceneObject& chest, SceneObject& neck, SceneObject& head, Quat neckAnimated, Quat headAnimated,
             float pitch, float yaw, float w) const;

  Ref<anim::Skeleton> skeleton_;
  bool searched_ = false;
  Ref<SceneObject> target_;
  Vec3 point_{0.0f};
  bool hasPoint_ = false;
  float pitch_ = 0.0f, yaw_ = 0.0f, appliedWeight_ = 0.0f;
  // What the last solve found and wrote on the neck and head, to undo on a
  // skeleton that nothing else poses.
  bool wrote_ = false;
  bool reportedBadTarget_ = false;
  Quat neckBefore_, headBefore_, neckWritten_, headWritten_;
};

}  // namespace engine::ik
