/*
 * Creates the bone objects of a human figure under a root object and lists them in a Skeleton
 * there. Each bone is placed by an offset from its parent, so positions add up down the chain. The
 * objects are first collected by role and registered at the end, because registering records the
 * current pose as the rest pose.
 */
#include "engine/anim/humanoid_rig.hpp"

#include "engine/core/world.hpp"

namespace engine::anim {

// Multiplies a copy and leaves this one unchanged. It takes the current lengths to be those of a
// 1.75 person: a height of 1.40 gives a factor of 0.8 and an upper arm of 0.232 instead of 0.29. A
// new length field has to join the list or it keeps its old size.
HumanoidProportions HumanoidProportions::Scaled(float height) const {
  const float s = height / 1.75f;
  HumanoidProportions p = *this;
  for (float* f :
       {&p.hipsHeight, &p.seatHeight, &p.spineLength, &p.chestLength, &p.neckBase, &p.neckLength, &p.headLength,
        &p.shoulderRise, &p.shoulderInset, &p.collarLength, &p.upperArmLength, &p.lowerArmLength, &p.handLength,
        &p.hipWidth, &p.hipDrop, &p.upperLegLength, &p.lowerLegLength, &p.footLength}) {
    *f *= s;
  }
  return p;
}

Skeleton& BuildHumanoidRig(SceneObject& root, Posture posture, const HumanoidProportions& p) {
  World& world = root.GetWorld();
  Skeleton* found = root.Find<Skeleton>();
  Skeleton& skeleton = found ? *found : root.Add<Skeleton>();

  SceneObject* made[static_cast<int>(HumanBone::Count)] = {};
  auto bone = [&](HumanBone role, SceneObject& parent, Vec3 offset) -> SceneObject& {
    SceneObject& o = world.Create(HumanBoneName(role), &parent);
    made[static_cast<int>(role)] = &o;
    o.SetLocalPosition(offset);
    o.SetLocalRotation(IdentityRotation());
    return o;
  };
  auto marker = [&](const char* name, SceneObject& parent, Vec3 offset) {
    world.Create(name, &parent).SetLocalPosition(offset);
  };

  const float hipsY = posture == Posture::Seated ? p.seatHeight : p.hipsHeight;
  SceneObject& hips = bone(HumanBone::Hips, root, {0.0f, hipsY, 0.0f});
  SceneObject& spine = bone(HumanBone::Spine, hips, {0.0f, p.spineLength, 0.0f});
  SceneObject& chest = bone(HumanBone::Chest, spine, {0.0f, p.chestLength, 0.0f});
  SceneObject& neck = bone(HumanBone::Neck, chest, {0.0f, p.neckBase, 0.0f});
  SceneObject& head = bone(HumanBone::Head, neck, {0.0f, p.neckLength, 0.0f});
  marker("HeadTop", head, {0.0f, p.headLength, 0.0f});

  // +X is the figure's right, so the left side takes the sign -1 and one loop builds both halves.
  struct Side {
    float sign;
    HumanBone shoulder, upper, lower, hand, upperLeg, lowerLeg, foot;
    const char *tip, *toes;
  };
  const Side sides[2] = {
      {-1.0f, HumanBone::LeftShoulder, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand,
       HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, "LeftHandTip", "LeftToes"},
      {1.0f, HumanBone::RightShoulder, HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand,
       HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot, "RightHandTip", "RightToes"},
  };
  for (const Side& s : sides) {
    SceneObject& collar = bone(s.shoulder, chest, {s.sign * p.shoulderInset, p.shoulderRise, 0.0f});
    SceneObject& upper = bone(s.upper, collar, {s.sign * p.collarLength, 0.0f, 0.0f});
    SceneObject& lower = bone(s.lower, upper, {0.0f, -p.upperArmLength, 0.0f});
    SceneObject& hand = bone(s.hand, lower, {0.0f, -p.lowerArmLength, 0.0f});
    marker(s.tip, hand, {0.0f, -p.handLength, 0.0f});

    SceneObject& upperLeg = bone(s.upperLeg, hips, {s.sign * p.hipWidth, -p.hipDrop, 0.0f});
    SceneObject& lowerLeg = bone(s.lowerLeg, upperLeg, {0.0f, -p.upperLegLength, 0.0f});
    SceneObject& foot = bone(s.foot, lowerLeg, {0.0f, -p.lowerLegLength, 0.0f});
    marker(s.toes, foot, {0.0f, 0.0f, p.footLength});
    if (posture == Posture::Seated) {
      // Thighs forward along the seat, shins straight down from the knees.
      upperLeg.SetLocalEuler({-90.0f, 0.0f, 0.0f});
      // Cancels the thigh's turn, so shin and foot are upright again. The knee still sits
      // upperLegLength in front of the hip, because offsets turn with their parent.
      lowerLeg.SetLocalEuler({90.0f, 0.0f, 0.0f});
    }
  }

  // Listed once every rest pose (the seated legs included) is in place.
  for (int i = 0; i < static_cast<int>(HumanBone::Count); ++i) {
    // On a new Skeleton this gives each bone the index of its HumanBone value. Names that a reused
    // one already lists are skipped, as AddBone would log an error for them.
    if (SceneObject* o = made[i]; o && skeleton.IndexOf(o->Name()) < 0) skeleton.AddBone(o->Name(), *o);
  }
  return skeleton;
}

}  // namespace engine::anim
