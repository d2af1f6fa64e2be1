#pragma once
// A seated humanoid at a table with a 10 x 10 board in front of it, for the
// inverse-kinematics tests: the character sits at the origin facing +Z.

#include <memory>

#include "engine/anim/animator.hpp"
#include "engine/anim/humanoid_rig.hpp"
#include "engine/ik/body_solver.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine::ik::testing {

inline constexpr float TABLE_HEIGHT = 0.72f;
inline constexpr float BOARD_NEAR_EDGE = 0.18f;  // from the character's hips, forward
inline constexpr float SQUARE = 0.05f;
inline constexpr float HAND_ABOVE_BOARD = 0.03f;

// Centre of a board square (row 0 nearest the character, column 0 on its left),
// at the height the wrist holds a piece.
inline Vec3 BoardSquare(int row, int column) {
  return {(static_cast<float>(column) - 4.5f) * SQUARE, TABLE_HEIGHT + HAND_ABOVE_BOARD,
          BOARD_NEAR_EDGE + (static_cast<float>(row) + 0.5f) * SQUARE};
}

struct SeatedRig {
  SceneObject* root = nullptr;
  anim::Skeleton* skeleton = nullptr;

  SeatedRig(World& world, const char* name = "seated") {
    root = &world.Create(name);
    skeleton = &anim::BuildHumanoidRig(*root, anim::Posture::Seated);
  }
  SceneObject& Bone(anim::HumanBone b) const { return *skeleton->Bone(b); }
  SceneObject& Shoulder(Effector e) const {
    return Bone(e == Effector::RightHand ? anim::HumanBone::RightUpperArm : anim::HumanBone::LeftUpperArm);
  }
  SceneObject& Elbow(Effector e) const {
    return Bone(e == Effector::RightHand ? anim::HumanBone::RightLowerArm : anim::HumanBone::LeftLowerArm);
  }
  SceneObject& Hand(Effector e) const {
    return Bone(e == Effector::RightHand ? anim::HumanBone::RightHand : anim::HumanBone::LeftHand);
  }
};

// An idle loop that moves the arms, trunk and head a little, so that "the
// animated pose" is not the rest pose.
inline std::shared_ptr<anim::AnimatorGraph> FidgetGraph() {
  auto clip = std::make_shared<anim::AnimationClip>("fidget", 2.0f, true);
  clip->AddEulerKey("RightUpperArm", 0.0f, {-20.0f, 0.0f, 5.0f});
  clip->AddEulerKey("RightUpperArm", 1.0f, {-35.0f, 10.0f, 10.0f});
  clip->AddEulerKey("RightUpperArm", 2.0f, {-20.0f, 0.0f, 5.0f});
  clip->AddEulerKey("RightLowerArm", 0.0f, {-40.0f, 0.0f, 0.0f});
  clip->AddEulerKey("RightLowerArm", 1.0f, {-60.0f, 0.0f, 0.0f});
  clip->AddEulerKey("LeftLowerArm", 0.5f, {-30.0f, 0.0f, 0.0f});
  clip->AddEulerKey("Spine", 0.0f, {4.0f, 0.0f, 0.0f});
  clip->AddEulerKey("Spine", 1.0f, {6.0f, 3.0f, 0.0f});
  clip->AddEulerKey("Head", 0.0f, {5.0f, -10.0f, 0.0f});
  clip->AddEulerKey("Head", 1.5f, {0.0f, 10.0f, 0.0f});
  auto g = std::make_shared<anim::AnimatorGraph>();
  g->AddState("Fidget", "Idle", clip);
  return g;
}

}  // namespace engine::ik::testing
