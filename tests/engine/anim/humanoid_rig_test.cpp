/*
 * Builds the humanoid rig and measures its bones against the proportions it was made from. One
 * case compares both postures joint by joint; the other scales the body, turns a bone and resets
 * it, then tries a duplicate name and unknown bones. No frame is stepped, so the positions come
 * straight from the built hierarchy.
 */
#include <gtest/gtest.h>

#include "engine/anim/humanoid_rig.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine::anim {
namespace {

// Dereferences the lookup, so the bone must exist; the humanoid check runs before the first call.
Vec3 At(const Skeleton& s, HumanBone b) { return s.Bone(b)->Position(); }

TEST(HumanoidRigTest, StandingAndSeatedPosturesHaveEveryBoneWhereABodyHasIt) {
  HeadlessRunner run;
  const HumanoidProportions p;
  for (Posture posture : {Posture::Standing, Posture::Seated}) {
    SceneObject& root = run.GetWorld().Create("character");
    // Off the origin, so a bone placed without its root's offset fails; y stays 0 so heights
    // compare directly with the proportions.
    root.SetPosition({2.0f, 0.0f, 1.0f});
    const Skeleton& s = BuildHumanoidRig(root, posture, p);
    ASSERT_TRUE(s.IsHumanoid());
    EXPECT_EQ(s.BoneCount(), static_cast<int>(HumanBone::Count));
    const float hipsY = posture == Posture::Seated ? p.seatHeight : p.hipsHeight;
    EXPECT_NEAR(At(s, HumanBone::Hips).y, hipsY, 1e-5f);
    // Right is +X, the head is above the chest, the hands hang at the sides.
    EXPECT_GT(At(s, HumanBone::RightHand).x, At(s, HumanBone::LeftHand).x);
    EXPECT_GT(At(s, HumanBone::Head).y, At(s, HumanBone::Chest).y);
    // A distance, not an offset, so it holds whichever way the arm points.
    EXPECT_NEAR(glm::length(At(s, HumanBone::RightHand) - At(s, HumanBone::RightUpperArm)), p.ArmLength(), 1e-5f);
    const Vec3 knee = At(s, HumanBone::RightLowerLeg);
    const Vec3 ankle = At(s, HumanBone::RightFoot);
    if (posture == Posture::Standing) {
      EXPECT_NEAR(knee.z, root.Position().z, 1e-5f);
      EXPECT_NEAR(ankle.y, hipsY - p.hipDrop - p.upperLegLength - p.lowerLegLength, 1e-5f);
    } else {
      // Thighs run forward along the seat, shins down to the floor.
      EXPECT_NEAR(knee.z, root.Position().z + p.upperLegLength, 1e-5f);
      EXPECT_NEAR(knee.y, hipsY - p.hipDrop, 1e-5f);
      EXPECT_NEAR(ankle.z, knee.z, 1e-5f);
      EXPECT_NEAR(ankle.y, knee.y - p.lowerLegLength, 1e-5f);
    }
  }
}

TEST(HumanoidRigTest, ScaledProportionsAndTheRestPose) {
  // The argument is a height, not a factor: 1.75 × 1.2 = 2.1 gives arms 1.2 times the default
  // length.
  const HumanoidProportions tall = HumanoidProportions{}.Scaled(1.75f * 1.2f);
  EXPECT_NEAR(tall.ArmLength(), HumanoidProportions{}.ArmLength() * 1.2f, 1e-5f);

  HeadlessRunner run;
  SceneObject& root = run.GetWorld().Create("character");
  Skeleton& s = BuildHumanoidRig(root, Posture::Seated, tall);
  SceneObject* arm = s.Bone(HumanBone::RightUpperArm);
  const Quat rest = arm->LocalRotation();
  arm->SetLocalEuler({0.0f, 0.0f, 80.0f});
  s.ResetToRest();
  EXPECT_EQ(arm->LocalRotation(), rest);
  // The seated thigh keeps its turned rest pose.
  EXPECT_NEAR(AngleBetween(s.Bone(HumanBone::LeftUpperLeg)->LocalRotation(), EulerToRotation({-90.0f, 0.0f, 0.0f})),
              0.0f, 1e-3f);
  // Names are unique.
  EXPECT_EQ(s.AddBone("Head", root), -1);
  EXPECT_TRUE(run.Logged().Contains("'Head'"));
  EXPECT_EQ(s.Bone("NoSuchBone"), nullptr);
  // An index out of range gives null, just as an unknown name does.
  EXPECT_EQ(s.Bone(99), nullptr);
}

}  // namespace
}  // namespace engine::anim
