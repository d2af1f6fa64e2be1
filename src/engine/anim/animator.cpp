/*
 * Plays a graph of states by moving clip time forward each frame and turning the result into bone
 * poses, root movement and marker events. AnimationSystem calls Advance from its frame hook;
 * Advance steps time, collects movement and markers, picks a transition, poses the skeleton, then
 * notifies listeners. During a cross-fade current_ is already the target state, while fade_.from
 * holds the one being left, and both keep playing. Parameter values of all kinds sit in values_ as
 * floats, at the same index as in the graph's parameter list. Bindings tie each clip track to a
 * bone index and are rebuilt when the graph or skeleton changes.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace engine::anim {

namespace {

// Stands in for a state without a clip. It has no tracks, so the skeleton shows its rest pose,
// while its length of 1 s still gives exit times something to count against.
const AnimationClip& StillClip() {
  static const AnimationClip still("still", 1.0f, true);
  return still;
}

const char* KindName(ParameterKind kind) {
  switch (kind) {
    case ParameterKind::Bool:
      return "bool";
    case ParameterKind::Float:
      return "float";
    case ParameterKind::Trigger:
      return "trigger";
  }
  return "?";
}

}  // namespace

// ---- Set-up

void Animator::SetGraph(std::shared_ptr<const AnimatorGraph> graph) {
  graph_ = std::move(graph);
  // Bind compares just the skeleton and the number of states, so a new graph with as many states
  // as the old one would keep stale bone indices if these were not cleared.
  bindings_.clear();
  boundTo_ = nullptr;
  if (graph_) {
    for (const auto& problem : graph_->Problems()) GetLog().Error("animator of '", Object().Name(), "': ", problem);
  }
  Reset();
}

void Animator::SetSkeleton(Skeleton& skeleton) {
  skeleton_ = Ref<Skeleton>(skeleton);
  // Marks the search as done so that Advance does not replace this choice with the first skeleton
  // it finds.
  skeletonSearched_ = true;
}

void Animator::Reset() {
  values_.clear();
  current_ = {};
  fade_ = {};
  if (!graph_) return;
  // A trigger starts unfired whatever its initial value says. Pushing one value per parameter, in
  // graph order, is what lets an index from Param be used directly on values_.
  for (const auto& p : graph_->Parameters()) values_.push_back(p.kind == ParameterKind::Trigger ? 0.0f : p.initial);
  if (!graph_->States().empty())
    current_.state = std::clamp(graph_->EntryState(), 0, static_cast<int>(graph_->States().size()) - 1);
}

void Animator::OnEnabled() { Ctx().GetService<AnimationSystem>().Register(*this); }
void Animator::OnDisabled() {
  if (auto* system = Ctx().FindService<AnimationSystem>()) system->Unregister(*this);
}

// ---- Parameters

int Animator::Param(std::string_view name, ParameterKind kind) const {
  const int i = graph_ ? graph_->ParameterIndex(name) : -1;
  if (i >= 0 && graph_->Parameters()[static_cast<std::size_t>(i)].kind == kind) return i;
  // Remembers the name alone, so a wrong name read every frame logs one line. The list is mutable
  // because the const getters come through here too.
  if (std::find(reported_.begin(), reported_.end(), name) == reported_.end()) {
    reported_.emplace_back(name);
    GetLog().Error("animator of '", Object().Name(), "': no ", KindName(kind), " parameter '", std::string(name), "'");
  }
  return -1;
}

void Animator::SetBoolParameter(std::string_view name, bool value) {
  if (int i = Param(name, ParameterKind::Bool); i >= 0) values_[static_cast<std::size_t>(i)] = value ? 1.0f : 0.0f;
}
bool Animator::BoolParameter(std::string_view name) const {
  const int i = Param(name, ParameterKind::Bool);
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0.0f;
}
void Animator::SetFloatParameter(std::string_view name, float value) {
  if (!std::isfinite(value)) {
    GetLog().Error("animator of '", Object().Name(), "': float parameter '", std::string(name),
                   "' given a non-finite value");
    return;
  }
  if (int i = Param(name, ParameterKind::Float); i >= 0) values_[static_cast<std::size_t>(i)] = value;
}
void Animator::SetFloatParameter(std::string_view name, float target, float dampTime, float deltaTime) {
  const int i = Param(name, ParameterKind::Float);
  if (i < 0 || !std::isfinite(target)) return;
  float& v = values_[static_cast<std::size_t>(i)];
  if (dampTime <= 0.0f || deltaTime <= 0.0f) {
    // A zero dampTime wins over a zero deltaTime: the value still jumps to the target. With
    // damping on and no time passed, it stays.
    v = dampTime <= 0.0f ? target : v;
    return;
  }
  // Exponential smoothing makes the result independent of the frame rate. From 0 to 1 with
  // dampTime 0.1, one step of 0.1 s gives about 0.632, and two steps of 0.05 s give the same.
  v += (target - v) * (1.0f - std::exp(-deltaTime / dampTime));
}
float Animator::FloatParameter(std::string_view name) const {
  const int i = Param(name, ParameterKind::Float);
  return i >= 0 ? values_[static_cast<std::size_t>(i)] : 0.0f;
}
void Animator::FireTrigger(std::string_view name) {
  if (int i = Param(name, ParameterKind::Trigger); i >= 0) values_[static_cast<std::size_t>(i)] = 1.0f;
}
void Animator::ClearTrigger(std::string_view name) {
  if (int i = Param(name, ParameterKind::Trigger); i >= 0) values_[static_cast<std::size_t>(i)] = 0.0f;
}
bool Animator::TriggerPending(std::string_view name) const {
  const int i = Param(name, ParameterKind::Trigger);
  return i >= 0 && values_[static_cast<std::size_t>(i)] != 0.0f;
}

// ---- Playback

void Animator::SetPlaybackSpeed(float speed) { playbackSpeed_ = std::isfinite(speed) ? std::max(0.0f, speed) : 0.0f; }

const AnimationClip& Animator::ClipOf(int state) const {
  const auto& s = graph_->States()[static_cast<std::size_t>(state)];
  return s.clip ? *s.clip : StillClip();
}

float Animator::StateRate(int state) const {
  const auto& s = graph_->States()[static_cast<std::size_t>(state)];
  float rate = s.speed;
  // A parameter name the graph does not know reads as 0, which holds the state still.
  if (!s.speedParameter.empty()) rate *= FloatParameter(s.speedParameter);
  // The rate never goes below 0, so clip time cannot run backwards; RootBetween and
  // ForEachMarkerBetween return nothing for a reversed interval.
  return std::isfinite(rate) ? std::max(0.0f, rate) : 0.0f;
}

StateSnapshot Animator::Snapshot(const Playing& p) const {
  StateSnapshot s;
  if (!graph_ || p.state < 0) return s;
  const auto& def = graph_->States()[static_cast<std::size_t>(p.state)];
  const AnimationClip& clip = ClipOf(p.state);
  s.name = def.name;
  s.tag = def.tag;
  // Clip time is not wrapped, so a 1.2 s loop at 3.0 s reports 2.5.
  s.normalizedTime = p.clipTime / clip.Length();
  const float speed = std::abs(def.speed);
  // A speed of 2 makes a 1.2 s clip last 0.6 s. Speed 0 would divide by zero, so the clip's own
  // length is given; a speed parameter is not counted.
  s.length = speed > 0.0f ? clip.Length() / speed : clip.Length();
  s.loops = clip.Loops();
  s.valid = true;
  return s;
}

// Until the fade ends, the state being left counts as the current one and the target is reported
// by NextState.
StateSnapshot Animator::CurrentState() const { return Snapshot(fade_.active ? fade_.from : current_); }
StateSnapshot Animator::NextState() const { return fade_.active ? Snapshot(current_) : StateSnapshot{}; }

void Animator::JumpTo(std::string_view state, float blendTime) {
  const int i = graph_ ? graph_->StateIndex(state) : -1;
  if (i < 0) {
    GetLog().Error("animator of '", Object().Name(), "': no state '", std::string(state), "'");
    return;
  }
  // Uses a transition without conditions, so no trigger is consumed. If a cross-fade is running,
  // Start replaces it and fades from its target state.
  TransitionDef t;
  t.to = i;
  t.blendTime = blendTime;
  Start(t);
}

bool Animator::ConditionsHold(const TransitionDef& t) const {
  for (const auto& c : t.conditions) {
    const int i = graph_->ParameterIndex(c.parameter);
    if (i < 0) return false;
    const float v = values_[static_cast<std::size_t>(i)];
    switch (c.kind) {
      case ConditionKind::IsTrue:
        if (v == 0.0f) return false;
        break;
      case ConditionKind::IsFalse:
        if (v != 0.0f) return false;
        break;
      case ConditionKind::Above:
        if (!(v > c.threshold)) return false;
        break;
      case ConditionKind::Below:
        if (!(v < c.threshold)) return false;
        break;
    }
  }
  // Without conditions a transition waits for one full play unless it sets its own exit time. With
  // conditions the default of -1 turns the wait off. As clip time is unwrapped, an exit time of
  // 2.5 on a loop means two and a half plays.
  const float exit = t.conditions.empty() ? t.exitTime.value_or(1.0f) : t.exitTime.value_or(-1.0f);
  if (exit >= 0.0f) {
    const float normalized = current_.clipTime / ClipOf(current_.state).Length();
    if (normalized < exit) return false;
  }
  return true;
}

void Animator::Start(const TransitionDef& t) {
  // Consumes the triggers this transition tests; others stay pending for later transitions.
  for (const auto& c : t.conditions) {
    const int i = graph_->ParameterIndex(c.parameter);
    if (i >= 0 && graph_->Parameters()[static_cast<std::size_t>(i)].kind == ParameterKind::Trigger) {
      values_[static_cast<std::size_t>(i)] = 0.0f;
    }
  }
  if (t.blendTime > 0.0f && current_.state >= 0) {
    // Copies the playing state with its clip time before current_ is overwritten below, so the old
    // clip carries on from where it was.
    fade_ = {true, current_, 0.0f, t.blendTime};
  } else {
    fade_ = {};
  }
  current_ = {t.to, 0.0f};
}

void Animator::Bind() {
  Skeleton* skeleton = skeleton_.Get();
  if (boundTo_ == skeleton && bindings_.size() == graph_->States().size()) return;
  boundTo_ = skeleton;
  bindings_.assign(graph_->States().size(), {});
  for (std::size_t s = 0; s < graph_->States().size(); ++s) {
    const AnimationClip& clip = ClipOf(static_cast<int>(s));
    for (const auto& track : clip.Tracks()) {
      // Pushed in track order, one entry per track even when there is no bone, because SampleInto
      // uses the same index for both lists.
      bindings_[s].trackBone.push_back(skeleton ? skeleton->IndexOf(track.bone) : -1);
    }
  }
  const std::size_t n = skeleton ? static_cast<std::size_t>(skeleton->BoneCount()) : 0;
  poseA_.resize(n);
  poseB_.resize(n);
  posA_.resize(n);
  posB_.resize(n);
}

void Animator::SampleInto(const Playing& p, std::vector<Quat>& rotations, std::vector<Vec3>& positions) const {
  const Skeleton& skeleton = *boundTo_;
  // Starts from the rest pose, so bones the clip does not animate do not keep values from another
  // state. It also serves as the fallback for a track with only rotation or only position keys.
  // Bind must have run first, as boundTo_ is dereferenced.
  for (int b = 0; b < skeleton.BoneCount(); ++b) {
    rotations[static_cast<std::size_t>(b)] = skeleton.RestRotation(b);
    positions[static_cast<std::size_t>(b)] = skeleton.RestPosition(b);
  }
  const AnimationClip& clip = ClipOf(p.state);
  const float t = clip.LocalTime(p.clipTime);
  const auto& bones = bindings_[static_cast<std::size_t>(p.state)].trackBone;
  for (std::size_t k = 0; k < bones.size(); ++k) {
    const int b = bones[k];
    if (b < 0) continue;
    const auto ub = static_cast<std::size_t>(b);
    rotations[ub] = AnimationClip::SampleRotation(clip.Tracks()[k], t, rotations[ub]);
    positions[ub] = AnimationClip::SamplePosition(clip.Tracks()[k], t, positions[ub]);
  }
}

void Animator::Advance(float deltaTime) {
  if (!graph_ || graph_->States().empty()) return;
  if (current_.state < 0) Reset();
  if (!skeletonSearched_) {
    skeletonSearched_ = true;
    if (Skeleton* s = Object().FindInChildren<Skeleton>()) skeleton_ = Ref<Skeleton>(*s);
  }
  // A negative or non-finite step counts as 0; transitions and the pose are still worked out.
  const float dt = std::isfinite(deltaTime) ? std::max(0.0f, deltaTime) : 0.0f;

  // Time moves on for the playing state and the one being faded from.
  const float step = dt * playbackSpeed_;
  // The old time is kept so that movement and markers cover the whole interval, including a loop's
  // end inside it.
  const float before = current_.clipTime;
  current_.clipTime += step * StateRate(current_.state);
  RootMotionStep moved = ClipOf(current_.state).RootBetween(before, current_.clipTime);
  // Records the state index now, because a transition later in this call may change current_
  // before the markers are announced.
  struct Passed {
    const std::string* marker;
    int state;
  };
  std::vector<Passed> passed;
  ClipOf(current_.state).ForEachMarkerBetween(before, current_.clipTime, [&](const ClipMarker& m) {
    passed.push_back({&m.name, current_.state});
  });
  bool hasRoot = ClipOf(current_.state).HasRootMotion();
  if (fade_.active) {
    const float fromBefore = fade_.from.clipTime;
    fade_.from.clipTime += step * StateRate(fade_.from.state);
    const AnimationClip& fromClip = ClipOf(fade_.from.state);
    const RootMotionStep fromMoved = fromClip.RootBetween(fromBefore, fade_.from.clipTime);
    fromClip.ForEachMarkerBetween(fromBefore, fade_.from.clipTime, [&](const ClipMarker& m) {
      passed.push_back({&m.name, fade_.from.state});
    });
    hasRoot = hasRoot || fromClip.HasRootMotion();
    // Fade time follows the playback speed, so pausing freezes the blend as well. With a blend of
    // 0.2 s, 0.05 s gives w = 0.25: three quarters of the old state's movement and one quarter of
    // the new one's.
    fade_.elapsed += step;
    const float w = std::clamp(fade_.elapsed / fade_.duration, 0.0f, 1.0f);
    moved.position = fromMoved.position + (moved.position - fromMoved.position) * w;
    moved.yawDegrees = fromMoved.yawDegrees + (moved.yawDegrees - fromMoved.yawDegrees) * w;
    // Ending the fade here lets the next transition start in this same frame.
    if (w >= 1.0f) fade_ = {};
  }

  // Transitions are looked at once no cross-fade is running: first those
  // from any state, then the playing state's own, in the order they were made.
  if (!fade_.active) {
    const TransitionDef* chosen = nullptr;
    for (int pass = 0; pass < 2 && !chosen; ++pass) {
      for (const auto& t : graph_->Transitions()) {
        const bool fromAny = t.from == -1;
        if (pass == 0 ? !fromAny : t.from != current_.state) continue;
        // Without the same-state test, a transition from any state whose condition stays true
        // would restart its own target again and again.
        if (t.to < 0 || (fromAny && t.to == current_.state && !t.allowSameState)) continue;
        if (ConditionsHold(t)) {
          chosen = &t;
          break;
        }
      }
    }
    if (chosen) Start(*chosen);
  }

  // Pose.
  if (skeleton_) {
    Bind();
    // The playing state goes into the B buffers, which are written to the bones directly when
    // nothing is fading. A fade started in this frame has w = 0, so its first pose is still that
    // of the old state.
    SampleInto(current_, poseB_, posB_);
    if (fade_.active) {
      SampleInto(fade_.from, poseA_, posA_);
      const float w = std::clamp(fade_.elapsed / fade_.duration, 0.0f, 1.0f);
      for (std::size_t b = 0; b < poseB_.size(); ++b) {
        poseB_[b] = Slerp(poseA_[b], poseB_[b], w);
        posB_[b] = Lerp(posA_[b], posB_[b], w);
      }
    }
    for (int b = 0; b < boundTo_->BoneCount(); ++b) {
      if (SceneObject* bone = boundTo_->Bone(b)) {
        bone->SetLocalRotation(poseB_[static_cast<std::size_t>(b)]);
        bone->SetLocalPosition(posB_[static_cast<std::size_t>(b)]);
      }
    }
  }

  if (hasRoot) DeliverRootMotion(moved, dt);
  // Handlers may change the graph: keep the graph and the names alive meanwhile.
  if (!passed.empty()) {
    const std::shared_ptr<const AnimatorGraph> keep = graph_;
    for (const Passed& p : passed) {
      markerReached.Emit(*p.marker, keep->States()[static_cast<std::size_t>(p.state)].name);
    }
  }
}

void Animator::DeliverRootMotion(const RootMotionStep& step, float deltaTime) {
  SceneObject& self = Object();
  RootMotion motion;
  // The step is in the root's own frame; the object's rotation before this frame's turn brings it
  // into world space.
  motion.deltaPosition = self.Rotation() * step.position;
  motion.deltaRotation = glm::angleAxis(glm::radians(step.yawDegrees), UP);
  motion.deltaTime = deltaTime;

  std::vector<RootMotionReceiver*> receivers;
  // Climbs until some object has an active receiver. Disabled ones are passed over and do not end
  // the climb.
  for (SceneObject* o = &self; o && receivers.empty(); o = o->Parent()) {
    for (auto* r : o->FindAll<RootMotionReceiver>()) {
      if (r->ActiveAndEnabled()) receivers.push_back(r);
    }
  }
  // Each Ref is resolved again just before its call, as an earlier receiver may have caused a
  // later one to go away.
  std::vector<Ref<RootMotionReceiver>> held(receivers.begin(), receivers.end());
  for (auto& r : held) {
    if (RootMotionReceiver* receiver = r.Get()) receiver->OnRootMotion(motion);
  }
  rootMoved.Emit(motion);
  if (held.empty() && applyRootMotion) {
    self.SetPosition(self.Position() + motion.deltaPosition);
    // Multiplying from the left turns the object about the world's vertical axis, however it is
    // tilted.
    self.SetRotation(motion.deltaRotation * self.Rotation());
  }
}

// ---- The system

AnimationSystem::AnimationSystem(Context& context) : context_(context) {
  hook_ = context_.AddHook(FrameHook::Animation, [this] { Run(); });
}

// The hook captures this, so it must not outlast the system.
AnimationSystem::~AnimationSystem() { context_.RemoveHook(hook_); }

void AnimationSystem::Register(Animator& animator) {
  // A second entry would advance the animator twice per frame.
  for (auto& a : animators_) {
    if (a.Get() == &animator) return;
  }
  animators_.emplace_back(animator);
}

void AnimationSystem::Unregister(Animator& animator) {
  std::erase_if(animators_, [&](const Ref<Animator>& a) { return a.Get() == &animator || !a; });
}

void AnimationSystem::Run() {
  const float dt = context_.GetClock().FrameTime();
  // Animators enabled during this pass wait for the next frame.
  const std::size_t n = animators_.size();
  // Indexing is used because handlers may register or unregister animators during the pass, which
  // would invalidate iterators. The second bound covers a list that has shrunk, and the Ref is
  // copied since its slot may move.
  for (std::size_t i = 0; i < n && i < animators_.size(); ++i) {
    Ref<Animator> a = animators_[i];
    if (Animator* animator = a.Get(); animator && animator->ActiveAndEnabled()) animator->Advance(dt);
  }
  std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

}  // namespace engine::anim
