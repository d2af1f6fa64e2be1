#pragma once
// The shared description of a character's animation state machine: its
// parameters (bools, floats, triggers), its states (a name, a tag, a clip, a
// speed) and the transitions between them. One graph can drive many
// animators; each Animator keeps its own parameter values and playback.
//
//   auto graph = std::make_shared<AnimatorGraph>();
//   graph->AddFloat("Speed");
//   graph->AddState("Idle", "Locomotion", idleClip);
//   graph->AddState("Walk", "Locomotion", walkClip);
//   graph->Connect("Idle", "Walk").WhenAbove("Speed", 0.1f).BlendOver(0.2f);
//   graph->Connect("Walk", "Idle").WhenBelow("Speed", 0.1f).BlendOver(0.2f);

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.hpp"

namespace engine::anim {

enum class ParameterKind { Bool, Float, Trigger };

struct ParameterDef {
  std::string name;
  ParameterKind kind;
  float initial = 0.0f;  // bools: 0 false, anything else true
};

struct StateDef {
  std::string name;
  std::string tag;
  std::shared_ptr<const AnimationClip> clip;  // null: the rest pose for 1 s
  float speed = 1.0f;                         // times the animator's playback speed
  std::string speedParameter;                 // a float parameter multiplying `speed`, or empty
};

enum class ConditionKind {
  IsTrue,   // a bool is true, or a trigger is pending (and is then consumed)
  IsFalse,  // a bool is false
  Above,    // a float is greater than the threshold
  Below,    // a float is less than the threshold
};

struct TransitionCondition {
  std::string parameter;
  ConditionKind kind = ConditionKind::IsTrue;
  float threshold = 0.0f;
};

struct TransitionDef {
  int from = -1;  // -1: from whichever state is playing
  int to = -1;
  std::vector<TransitionCondition> conditions;
  // Normalized time of the source state from which the transition may fire;
  // none: at any time. A transition without conditions waits for the end
  // of its source (exit time 1) whatever this says.
  std::optional<float> exitTime;
  float blendTime = 0.25f;      // cross-fade, seconds
  bool allowSameState = false;  // for transitions from any state: may restart the playing one

  // Fluent setters.
  TransitionDef& When(std::string_view parameter) { return Add(parameter, ConditionKind::IsTrue, 0.0f); }
  TransitionDef& WhenNot(std::string_view parameter) { return Add(parameter, ConditionKind::IsFalse, 0.0f); }
  TransitionDef& WhenAbove(std::string_view parameter, float v) { return Add(parameter, ConditionKind::Above, v); }
  TransitionDef& WhenBelow(std::string_view parameter, float v) { return Add(parameter, ConditionKind::Below, v); }
  TransitionDef& AfterNormalizedTime(float t) {
    exitTime = t;
    return *this;
  }
  TransitionDef& BlendOver(float seconds) {
    blendTime = seconds;
    return *this;
  }
  TransitionDef& MayRestart(bool allow = true) {
    allowSameState = allow;
    return *this;
  }

 private:
  TransitionDef& Add(std::string_view parameter, ConditionKind kind, float v) {
    conditions.push_back({std::string(parameter), kind, v});
    return *this;
  }
};

class AnimatorGraph {
 public:
  // Adding a name twice keeps the first (and says so through Problems()).
  void AddBool(std::string name, bool initial = false);
  void AddFloat(std::string name, float initial = 0.0f);
  void AddTrigger(std::string name);
  // The first state added is where animators start, unless SetEntryState says otherwise.
  int AddState(StateDef state);
  int AddState(std::string name, std::string tag, std::shared_ptr<const AnimationClip> clip, float speed = 1.0f,
               std::string speedParameter = {}) {
    return AddState(StateDef{std::move(name), std::move(tag), std::move(clip), speed, std::move(speedParameter)});
  }
  void SetEntryState(std::string_view name);

  // A transition between two named states; an unknown name is recorded in
  // Problems() and the transition never fires.
  TransitionDef& Connect(std::string_view from, std::string_view to);
  // A transition from whichever state is playing; tested before the
  // playing state's own transitions.
  TransitionDef& ConnectFromAny(std::string_view to);

  int StateIndex(std::string_view name) const;
  int ParameterIndex(std::string_view name) const;
  const std::vector<ParameterDef>& Parameters() const { return parameters_; }
  const std::vector<StateDef>& States() const { return states_; }
  const std::vector<TransitionDef>& Transitions() const { return transitions_; }
  int EntryState() const { return entry_; }
  // Mistakes found while building (unknown names, duplicates), for the log.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  void AddParameter(std::string name, ParameterKind kind, float initial);

  std::vector<ParameterDef> parameters_;
  std::vector<StateDef> states_;
  std::vector<TransitionDef> transitions_;
  int entry_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace engine::anim
