/*
 * Moves one driven object to the pose of the best enabled virtual camera. Cameras add and remove
 * themselves in the CameraRig as they are enabled and disabled. On each late tick CameraDirector
 * asks the rig for the best one, has it update its own pose, and either copies that pose or blends
 * towards it. Cameras that aren't chosen are not moved here.
 */
#include "engine/camera/virtual_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"

namespace engine::camera {

CameraPose VirtualCamera::UpdatePose() {
  SceneObject& self = Object();
  // Position comes before aim, because the look direction starts from the new position.
  if (SceneObject* f = follow_.Get()) {
    const Vec3 offset = offsetInTargetFrame ? f->Rotation() * followOffset : followOffset;
    self.SetPosition(f->Position() + offset);
  }
  if (SceneObject* t = lookAt_.Get()) {
    const Vec3 aim = t->TransformPoint(lookAtOffset);
    const Vec3 dir = aim - self.Position();
    const float length = glm::length(dir);
    if (length > 1e-6f && std::isfinite(length)) {
      // Straight up or down the engine's up cannot be the camera's up; keep
      // the current one then.
      const Vec3 up = glm::length(glm::cross(dir / length, UP)) < 1e-4f ? self.Up() : UP;
      self.SetRotation(LookRotation(dir, up));
    }
  }
  return {self.Position(), self.Rotation(), fieldOfView};
}

void VirtualCamera::OnEnabled() {
  CameraRig& rig = Ctx().GetService<CameraRig>();
  since_ = rig.NextStamp();
  rig.Add(*this);
}

void VirtualCamera::OnDisabled() {
  if (auto* rig = Ctx().FindService<CameraRig>()) rig->Remove(*this);
}

void CameraRig::Add(VirtualCamera& camera) {
  for (auto& c : cameras_) {
    if (c.Get() == &camera) return;
  }
  cameras_.emplace_back(camera);
}

void CameraRig::Remove(VirtualCamera& camera) {
  // Also clears references whose camera no longer exists.
  std::erase_if(cameras_, [&](const Ref<VirtualCamera>& c) { return c.Get() == &camera || !c; });
}

VirtualCamera* CameraRig::Best() const {
  VirtualCamera* best = nullptr;
  for (const auto& ref : cameras_) {
    VirtualCamera* c = ref.Get();
    if (!c || !c->ActiveAndEnabled()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->CandidateSince() > best->CandidateSince())) {
      best = c;
    }
  }
  return best;
}

void CameraDirector::LateTick() {
  CameraRig& rig = Ctx().GetService<CameraRig>();
  VirtualCamera* best = rig.Best();
  SceneObject& driven = Driven();
  // The second test catches a live camera that was destroyed with none to replace it: both
  // pointers are null then, and liveChanged would otherwise stay silent.
  if (best != live_.Get() || (hadLive_ && !live_)) {
    // Blend from wherever the camera is now (mid-blend included).
    from_ = {driven.Position(), driven.Rotation(), pose_.fieldOfView};
    // The first camera cuts in without a blend. After a spell with no camera hadLive_ is false, so
    // the next one cuts too.
    const bool first = !hadLive_;
    live_ = Ref<VirtualCamera>(best);
    hadLive_ = best != nullptr;
    blending_ = best && !first && blendTime > 0.0f;
    blendElapsed_ = 0.0f;
    liveChanged.Emit(best);
  }
  if (!best) return;
  const CameraPose target = best->UpdatePose();
  if (blending_) {
    blendElapsed_ += FrameTime();
    const float t = std::clamp(blendElapsed_ / blendTime, 0.0f, 1.0f);
    // Eases in and out: t = 0.25 gives 0.15625. The target is worked out afresh each tick, so the
    // blend ends on a moving camera without a jump.
    const float s = t * t * (3.0f - 2.0f * t);
    pose_ = {Lerp(from_.position, target.position, s), Slerp(from_.rotation, target.rotation, s),
             Lerp(from_.fieldOfView, target.fieldOfView, s)};
    if (t >= 1.0f) blending_ = false;
  } else {
    pose_ = target;
  }
  driven.SetPose(pose_.position, pose_.rotation);
}

}  // namespace engine::camera
