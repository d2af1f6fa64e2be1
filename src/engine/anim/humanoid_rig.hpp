#pragma once
// The humanoid rig built in code: a hierarchy of bone objects under a
// character's root, listed by a Skeleton component on that root.
//
// Bone frames: every bone's rest local rotation is the identity except the
// legs of the seated posture, so in the rest pose each bone's +Z faces the
// character's forward and +X its right. The trunk runs up (+Y) from the hips,
// the arms hang down (-Y) at the sides, and the legs hang down (standing) or
// run forward from the hips and down from the knees (seated).

#include "engine/anim/skeleton.hpp"

namespace engine::anim {

enum class Posture { Standing, Seated };

// Lengths in scene units (metres) of a person of `height` 1.75; Scaled()
// gives the same proportions for another height.
struct HumanoidProportions {
  float hipsHeight = 0.95f;     // standing: hips above the feet's ground
  float seatHeight = 0.48f;     // seated: hips above the ground
  float spineLength = 0.10f;    // hips to spine joint
  float chestLength = 0.18f;    // spine joint to chest joint
  float neckBase = 0.22f;       // chest joint to neck joint
  float neckLength = 0.10f;     // neck joint to head joint
  float headLength = 0.22f;     // head joint to crown
  float shoulderRise = 0.18f;   // chest joint up to the shoulder (collar) joints
  float shoulderInset = 0.04f;  // collar joints, sideways from the middle
  float collarLength = 0.14f;   // collar joint out to the upper-arm joint
  float upperArmLength = 0.29f;
  float lowerArmLength = 0.26f;
  float handLength = 0.09f;  // wrist to finger tips (the HandTip marker)
  float hipWidth = 0.09f;    // upper-leg joints, sideways from the middle
  float hipDrop = 0.05f;     // upper-leg joints below the hips joint
  float upperLegLength = 0.44f;
  float lowerLegLength = 0.43f;
  float footLength = 0.15f;

  HumanoidProportions Scaled(float height) const;
  // Upper plus lower arm: the reach of the two-bone arm from its shoulder.
  float ArmLength() const { return upperArmLength + lowerArmLength; }
};

// Builds the rig under `root` (the character object; the rig does not move
// it): one child object per HumanBone named after HumanBoneName, plus the
// markers "HeadTop", "LeftHandTip", "RightHandTip", "LeftToes", "RightToes"
// (not listed as bones). Adds (or reuses) the Skeleton on `root` and returns it.
Skeleton& BuildHumanoidRig(SceneObject& root, Posture posture, const HumanoidProportions& proportions = {});

}  // namespace engine::anim
