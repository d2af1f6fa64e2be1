/*
 * Keeps a list of named bone objects with the pose each had when added, and finds them by name or
 * index. Roles are turned into names by HumanBoneName and then searched like other names, so a
 * role is found just when AddBone was given that exact name. Entries are appended and not removed,
 * so an index stays valid even when its object is destroyed; Bone then gives null.
 */
#include "engine/anim/skeleton.hpp"

#include "engine/core/log.hpp"

namespace engine::anim {

const char* HumanBoneName(HumanBone bone) {
  switch (bone) {
    case HumanBone::Hips:
      return "Hips";
    case HumanBone::Spine:
      return "Spine";
    case HumanBone::Chest:
      return "Chest";
    case HumanBone::Neck:
      return "Neck";
    case HumanBone::Head:
      return "Head";
    case HumanBone::LeftShoulder:
      return "LeftShoulder";
    case HumanBone::LeftUpperArm:
      return "LeftUpperArm";
    case HumanBone::LeftLowerArm:
      return "LeftLowerArm";
    case HumanBone::LeftHand:
      return "LeftHand";
    case HumanBone::RightShoulder:
      return "RightShoulder";
    case HumanBone::RightUpperArm:
      return "RightUpperArm";
    case HumanBone::RightLowerArm:
      return "RightLowerArm";
    case HumanBone::RightHand:
      return "RightHand";
    case HumanBone::LeftUpperLeg:
      return "LeftUpperLeg";
    case HumanBone::LeftLowerLeg:
      return "LeftLowerLeg";
    case HumanBone::LeftFoot:
      return "LeftFoot";
    case HumanBone::RightUpperLeg:
      return "RightUpperLeg";
    case HumanBone::RightLowerLeg:
      return "RightLowerLeg";
    case HumanBone::RightFoot:
      return "RightFoot";
    case HumanBone::Count:
      break;
  }
  // Reached for Count or a value outside the enum. AddBone refuses empty names, so looking this
  // one up finds nothing.
  return "";
}

int Skeleton::AddBone(std::string name, SceneObject& bone) {
  if (name.empty() || IndexOf(name) >= 0) {
    GetLog().Error("skeleton of '" + Object().Name() + "': bone name '" + name + "' is empty or already taken");
    return -1;
  }
  // The rest pose is read here once, so pose the object before adding it.
  bones_.push_back({std::move(name), Ref<SceneObject>(bone), bone.LocalRotation(), bone.LocalPosition()});
  return BoneCount() - 1;
}

int Skeleton::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < bones_.size(); ++i) {
    if (bones_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

SceneObject* Skeleton::Bone(int index) const {
  if (index < 0 || index >= BoneCount()) return nullptr;
  return bones_[static_cast<std::size_t>(index)].object.Get();
}

void Skeleton::ResetToRest() {
  for (auto& b : bones_) {
    // A destroyed bone is passed over while the others are still reset.
    if (SceneObject* o = b.object.Get()) {
      o->SetLocalRotation(b.restRotation);
      o->SetLocalPosition(b.restPosition);
    }
  }
}

bool Skeleton::IsHumanoid() const {
  for (int i = 0; i < static_cast<int>(HumanBone::Count); ++i) {
    // Needs a live object, so destroying one role's bone turns the answer to false.
    if (!Bone(static_cast<HumanBone>(i))) return false;
  }
  return true;
}

}  // namespace engine::anim
