#pragma once
// The Animator component plays an AnimatorGraph on a Skeleton: it keeps the
// parameter values, the playing state and a cross-fade, and once per frame
// (FrameHook::Animation, after routines and navigation) advances the
// states, fires transitions, writes the bones' local rotations and hands on
// the root motion.
//
// Root motion: each frame's movement of the playing clips' root tracks is
// given to every RootMotionReceiver on the animator's object (or, when it
// has none, on its nearest ancestor that has one) and to the `rootMoved`
// event. When no receiver takes it and `applyRootMotion` is on, the
// animator's own object is moved and turned by it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_graph.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/component.hpp"
#include "engine/core/context.hpp"
#include "engine/core/event.hpp"

namespace engine::anim {

// One frame's root movement, in world space.
struct RootMotion {
  Vec3 deltaPosition{0.0f};
  Quat deltaRotation = IdentityRotation();
  float deltaTime = 0.0f;
  // deltaPosition / deltaTime (zero for a zero frame time).
  Vec3 Velocity() const { return deltaTime > 0.0f ? deltaPosition / deltaTime : Vec3(0.0f); }
};

// Takes the root motion of the animator on its object (or on a descendant
// whose own objects have no receiver), e.g. to drive a navigation agent.
class RootMotionReceiver : public Component {
 public:
  virtual void OnRootMotion(const RootMotion& motion) = 0;
};

// What the playing state looks like from outside.
struct StateSnapshot {
  std::string name;
  std::string tag;
  float normalizedTime = 0.0f;  // 0 at the start, 1 at the end of one play; keeps growing while a loop repeats
  float length = 0.0f;          // seconds of one play at the state's own speed (the playback speed aside)
  bool loops = false;
  bool valid = false;  // false without a graph
};

class Animator final : public Component {
 public:
  // ---- Set-up
  void SetGraph(std::shared_ptr<const AnimatorGraph> graph);
  const AnimatorGraph* Graph() const { return graph_.get(); }
  // The skeleton to pose; none set: the first Skeleton on this object or its
  // children, looked up when the animator first runs.
  void SetSkeleton(Skeleton& skeleton);
  Skeleton* GetSkeleton() const { return skeleton_.Get(); }

  bool applyRootMotion = true;
  Event<const RootMotion&> rootMoved;
  // A clip marker passed by the playing state (or by the one being faded
  // from), with the state's name.
  Event<const std::string& /*marker*/, const std::string& /*state*/> markerReached;

  // ---- Parameters. Unknown names, or a name of another kind, are reported
  //      once in the log and change nothing (reads give false / 0).
  void SetBoolParameter(std::string_view name, bool value);
  bool BoolParameter(std::string_view name) const;
  void SetFloatParameter(std::string_view name, float value);
  // Moves the float towards `target`, smoothed with time constant
  // `dampTime` seconds over a step of `deltaTime` (dampTime <= 0: at once).
  void SetFloatParameter(std::string_view name, float target, float dampTime, float deltaTime);
  float FloatParameter(std::string_view name) const;
  // A trigger stays pending until a transition that tests it fires (which
  // consumes it) or ClearTrigger.
  void FireTrigger(std::string_view name);
  void ClearTrigger(std::string_view name);
  bool TriggerPending(std::string_view name) const;

  // ---- Playback
  // Multiplies every state's speed (0 pauses; negative is taken as 0).
  void SetPlaybackSpeed(float speed);
  float PlaybackSpeed() const { return playbackSpeed_; }
  StateSnapshot CurrentState() const;
  // The state being faded to, while a cross-fade runs (else invalid).
  StateSnapshot NextState() const;
  bool InTransition() const { return fade_.active; }
  // Starts a named state at once (blend 0) or with a cross-fade; unknown: logged, nothing changes.
  void JumpTo(std::string_view state, float blendTime = 0.0f);

  // Advances by `deltaTime` seconds and poses the skeleton. The animation
  // system calls it once per frame; tests may call it directly.
  void Advance(float deltaTime);

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  struct Playing {
    int state = -1;
    float clipTime = 0.0f;  // seconds into the clip, unwrapped
  };
  struct Fade {
    bool active = false;
    Playing from;
    float elapsed = 0.0f;
    float duration = 0.0f;
  };
  struct Binding {  // per state: the skeleton bone of each track of its clip
    std::vector<int> trackBone;
  };

  int Param(std::string_view name, ParameterKind kind) const;
  void Reset();
  void Bind();
  const AnimationClip& ClipOf(int state) const;
  float StateRate(int state) const;
  bool ConditionsHold(const TransitionDef& t) const;
  void Start(const TransitionDef& t);
  void SampleInto(const Playing& p, std::vector<Quat>& rotations, std::vector<Vec3>& positions) const;
  void DeliverRootMotion(const RootMotionStep& step, float deltaTime);
  StateSnapshot Snapshot(const Playing& p) const;

  std::shared_ptr<const AnimatorGraph> graph_;
  Ref<Skeleton> skeleton_;
  bool skeletonSearched_ = false;
  std::vector<float> values_;
  mutable std::vector<std::string> reported_;
  float playbackSpeed_ = 1.0f;
  Playing current_;
  Fade fade_;
  std::vector<Binding> bindings_;
  const Skeleton* boundTo_ = nullptr;
  std::vector<Quat> poseA_, poseB_;
  std::vector<Vec3> posA_, posB_;
};

// Runs every enabled animator once per frame in FrameHook::Animation.
class AnimationSystem final : public Service {
 public:
  explicit AnimationSystem(Context& context);
  ~AnimationSystem() override;
  void Register(Animator& animator);
  void Unregister(Animator& animator);
  std::size_t Count() const { return animators_.size(); }

 private:
  void Run();
  Context& context_;
  int hook_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace engine::anim
