#pragma once
// The body solver of a humanoid character: hand effectors with a goal
// position and rotation and their weights, under one overall position
// weight 0 ... 1. Each frame, after the animation has posed the skeleton
// (FrameHook::InverseKinematics), it
//   1. eases the spine and chest, then the hand's collar, towards a goal
//      that lies beyond a comfortable share of the arm's length, within
//      set angles, so that a seated character leans in to reach across a
//      table;
//   2. solves each arm analytically as a two-bone chain bending its elbow
//      towards a pole behind and beside it;
//   3. turns the hand towards its goal rotation.
// At weight 0 nothing is written: the animated pose is left as it is. The
// solver also undoes its own last changes when nothing (no animator) has
// posed the bones since, so that a still skeleton does not drift.

#include <array>

#include "engine/anim/skeleton.hpp"
#include "engine/core/component.hpp"
#include "engine/core/context.hpp"

namespace engine::ik {

enum class Effector { LeftHand = 0, RightHand = 1 };
inline constexpr int EFFECTOR_COUNT = 2;

struct HandGoal {
  Vec3 position{0.0f};
  Quat rotation = IdentityRotation();
  float positionWeight = 0.0f;  // 0 ... 1
  float rotationWeight = 0.0f;  // 0 ... 1
};

class BodyIkSolver final : public Component {
 public:
  // The skeleton to solve on; none set: the first Skeleton on this object
  // or its children, looked up when the solver first runs.
  void SetSkeleton(anim::Skeleton& skeleton);
  anim::Skeleton* GetSkeleton() const { return skeleton_.Get(); }

  // Overall position weight (clamped to 0 ... 1), multiplying every effector's weights.
  void SetPositionWeight(float weight);
  float PositionWeight() const { return weight_; }

  HandGoal& Goal(Effector e) { return goals_[static_cast<std::size_t>(e)]; }
  const HandGoal& Goal(Effector e) const { return goals_[static_cast<std::size_t>(e)]; }
  void SetGoal(Effector e, Vec3 position, Quat rotation, float positionWeight, float rotationWeight);

  // Where each elbow points, as a direction in the character's frame (the
  // skeleton's object) from the shoulder: out, down and back.
  std::array<Vec3, EFFECTOR_COUNT> elbowPole{Vec3(-0.6f, -0.5f, -0.6f), Vec3(0.6f, -0.5f, -0.6f)};
  // Share of the arm's length up to which the arm reaches alone; beyond it
  // the body leans in.
  float comfortableReach = 0.95f;
  // Largest turns (degrees) of the spine, the chest and a collar towards a goal.
  float maxSpineTurn = 35.0f;
  float maxChestTurn = 25.0f;
  float maxCollarTurn = 20.0f;

  // Poses the skeleton towards the goals (the IK system calls it once per frame).
  void Solve();

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  struct Arm {
    SceneObject* collar;
    SceneObject* upper;
    SceneObject* lower;
    SceneObject* hand;
  };
  bool FindBones();
  void UndoOwnChanges();
  void Lean(SceneObject& spine, SceneObject& chest, const Arm& arm, Vec3 target, float comfort);
  void TurnCollar(const Arm& arm, Vec3 target, float comfort);

  Ref<anim::Skeleton> skeleton_;
  bool searched_ = false;
  const anim::Skeleton* bound_ = nullptr;  // the skeleton touched_ was looked up on
  float weight_ = 1.0f;
  std::array<HandGoal, EFFECTOR_COUNT> goals_{};
  // The bones this solver turns, their rotations before it turned them and
  // what it wrote, to undo on a skeleton that nothing else poses.
  static constexpr int TOUCHED = 10;
  std::array<Ref<SceneObject>, TOUCHED> touched_{};
  std::array<Quat, TOUCHED> before_{};
  std::array<Quat, TOUCHED> written_{};
  bool wrote_ = false;
  bool reportedBadGoal_ = false;
};

}  // namespace engine::ik
