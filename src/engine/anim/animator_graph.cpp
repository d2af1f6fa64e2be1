/*
 * Fills the lists of parameters, states and transitions that a state machine is played from, and
 * links them by index in the order they were added. State names are looked up at the moment a
 * transition or the entry state is set, so the states have to be added before them. A mistake
 * throws nothing: it goes into problems_ as text and building carries on.
 */
#include "engine/anim/animator_graph.hpp"

namespace engine::anim {

void AnimatorGraph::AddParameter(std::string name, ParameterKind kind, float initial) {
  if (name.empty() || ParameterIndex(name) >= 0) {
    problems_.push_back("parameter '" + name + "' is empty or already defined");
    return;
  }
  parameters_.push_back({std::move(name), kind, initial});
}

void AnimatorGraph::AddBool(std::string name, bool initial) {
  AddParameter(std::move(name), ParameterKind::Bool, initial ? 1.0f : 0.0f);
}
void AnimatorGraph::AddFloat(std::string name, float initial) {
  AddParameter(std::move(name), ParameterKind::Float, initial);
}
void AnimatorGraph::AddTrigger(std::string name) { AddParameter(std::move(name), ParameterKind::Trigger, 0.0f); }

int AnimatorGraph::AddState(StateDef state) {
  if (state.name.empty() || StateIndex(state.name) >= 0) {
    problems_.push_back("state '" + state.name + "' is empty or already defined");
    // A duplicate gets the index of the state already there; an empty name gets -1, since no state
    // is stored without a name.
    return StateIndex(state.name);
  }
  states_.push_back(std::move(state));
  return static_cast<int>(states_.size()) - 1;
}

void AnimatorGraph::SetEntryState(std::string_view name) {
  const int i = StateIndex(name);
  if (i < 0) {
    problems_.push_back("entry state '" + std::string(name) + "' is not defined");
    return;
  }
  entry_ = i;
}

TransitionDef& AnimatorGraph::Connect(std::string_view from, std::string_view to) {
  TransitionDef t;
  t.from = StateIndex(from);
  t.to = StateIndex(to);
  if (t.from < 0 || t.to < 0) {
    problems_.push_back("transition '" + std::string(from) + "' -> '" + std::string(to) + "' names an unknown state");
    t.to = -1;
    t.from = -2;  // never matches a playing state
  }
  transitions_.push_back(std::move(t));
  // The reference points into the vector, so the next Connect or ConnectFromAny may leave it
  // dangling. Finish the chain of setters before adding another transition.
  return transitions_.back();
}

TransitionDef& AnimatorGraph::ConnectFromAny(std::string_view to) {
  TransitionDef t;
  t.from = -1;
  t.to = StateIndex(to);
  if (t.to < 0) {
    problems_.push_back("transition to '" + std::string(to) + "' names an unknown state");
    // Left at -1 this would match whichever state is playing.
    t.from = -2;
  }
  transitions_.push_back(std::move(t));
  return transitions_.back();
}

int AnimatorGraph::StateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorGraph::ParameterIndex(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace engine::anim
