#pragma once
// The camera rig: virtual cameras say where a camera could be and what it
// looks at; the CameraDirector on the real (main) camera's object moves that
// object to the best of them, blending when the choice changes. Nothing here
// draws: the renderer's camera component on the directed object does.
//
// A virtual camera is a candidate while it is enabled and its object active.
// The candidate with the highest priority is live; among equal priorities,
// the one that became a candidate last.

#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/context.hpp"
#include "engine/core/event.hpp"

namespace engine::camera {

struct CameraPose {
  Vec3 position{0.0f};
  Quat rotation = IdentityRotation();
  float fieldOfView = 60.0f;
};

class VirtualCamera final : public Component {
 public:
  int priority = 10;
  float fieldOfView = 60.0f;  // vertical, degrees

  // What to look at (null: keep this object's own rotation) and the point
  // on it, in the target's frame.
  void SetLookAtTarget(SceneObject* target) { lookAt_ = Ref<SceneObject>(target); }
  SceneObject* LookAtTarget() const { return lookAt_.Get(); }
  Vec3 lookAtOffset{0.0f};

  // What to follow (null: stay where this object is) and the offset from it,
  // in world axes or, with `offsetInTargetFrame`, in the target's frame.
  void SetFollowTarget(SceneObject* target) { follow_ = Ref<SceneObject>(target); }
  SceneObject* FollowTarget() const { return follow_.Get(); }
  Vec3 followOffset{0.0f, 2.0f, -4.0f};
  bool offsetInTargetFrame = false;

  // Places this object by its follow and look-at targets and gives its pose.
  CameraPose UpdatePose();
  // The last time it became a candidate (for ties of priority).
  std::uint64_t CandidateSince() const { return since_; }

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  Ref<SceneObject> lookAt_;
  Ref<SceneObject> follow_;
  std::uint64_t since_ = 0;
};

// The candidates of one context.
class CameraRig final : public Service {
 public:
  explicit CameraRig(Context&) {}
  void Add(VirtualCamera& camera);
  void Remove(VirtualCamera& camera);
  // The live candidate, or null when there is none.
  VirtualCamera* Best() const;
  std::uint64_t NextStamp() { return ++stamp_; }

 private:
  std::vector<Ref<VirtualCamera>> cameras_;
  std::uint64_t stamp_ = 0;
};

// On the main camera's object: after every frame's movement, puts that
// object (or `SetDriven`'s) at the live virtual camera's pose.
class CameraDirector final : public Component {
 public:
  // Seconds a change of live camera takes; 0 cuts.
  float blendTime = 0.0f;

  void SetDriven(SceneObject* object) { driven_ = Ref<SceneObject>(object); }
  VirtualCamera* LiveCamera() const { return live_.Get(); }
  bool Blending() const { return blending_; }
  // The field of view for the renderer's camera.
  float FieldOfView() const { return pose_.fieldOfView; }
  const CameraPose& Pose() const { return pose_; }

  // Emitted with the new live camera (null when none is left).
  Event<VirtualCamera*> liveChanged;

  void LateTick() override;

 private:
  SceneObject& Driven() { return driven_ ? *driven_.Get() : Object(); }

  Ref<SceneObject> driven_;
  Ref<VirtualCamera> live_;
  bool hadLive_ = false;
  bool blending_ = false;
  float blendElapsed_ = 0.0f;
  CameraPose from_;
  CameraPose pose_;
};

}  // namespace engine::camera
