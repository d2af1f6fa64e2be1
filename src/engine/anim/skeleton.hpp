#pragma once
// A skeleton is a hierarchy of scene objects (the bones). Mesh renderers are
// parented to the bones, so animation and inverse kinematics only ever write
// bone local rotations (and local positions where a clip asks for them).
//
// The Skeleton component sits on the character's root object and lists the
// bones by name, with the local pose each had when it was added (the rest
// pose that a clip falls back on for bones it does not animate).

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::anim {

// The bones of the humanoid rig built by BuildHumanoidRig, by role.
enum class HumanBone {
  Hips,
  Spine,
  Chest,
  Neck,
  Head,
  LeftShoulder,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightShoulder,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  Count
};

// The bone object's name for a role ("Hips", "RightLowerArm", ...).
const char* HumanBoneName(HumanBone bone);

class Skeleton final : public Component {
 public:
  // Adds a bone under `name` and records its current local pose as its rest
  // pose. A name already taken is refused (logged) and gives -1.
  int AddBone(std::string name, SceneObject& bone);

  int BoneCount() const { return static_cast<int>(bones_.size()); }
  // -1 when no bone has that name.
  int IndexOf(std::string_view name) const;
  // Null for an index out of range, an unknown name, or a destroyed bone.
  SceneObject* Bone(int index) const;
  SceneObject* Bone(std::string_view name) const { return Bone(IndexOf(name)); }
  SceneObject* Bone(HumanBone bone) const { return Bone(HumanBoneName(bone)); }
  const std::string& BoneName(int index) const { return bones_.at(static_cast<std::size_t>(index)).name; }
  Quat RestRotation(int index) const { return bones_.at(static_cast<std::size_t>(index)).restRotation; }
  Vec3 RestPosition(int index) const { return bones_.at(static_cast<std::size_t>(index)).restPosition; }

  // Puts every bone back into its rest pose.
  void ResetToRest();

  // True when every humanoid role has a bone.
  bool IsHumanoid() const;

 private:
  struct BoneEntry {
    std::string name;
    Ref<SceneObject> object;
    Quat restRotation;
    Vec3 restPosition;
  };
  std::vector<BoneEntry> bones_;
};

}  // namespace engine::anim
