/*
 * Reaches the application's services by walking from the component's object to its world and on to
 * the context, so the shortcuts here need an attached object. Enabling and beginning routines also
 * depend on whether that object is live. The routines themselves run in the context's scheduler; a
 * component holds only handles to them.
 */
#include "engine/core/component.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/world.hpp"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

World& Component::GetWorld() const { return object_->GetWorld(); }
Context& Component::Ctx() const { return object_->GetWorld().Ctx(); }
Log& Component::GetLog() const { return Ctx().GetLog(); }
Random& Component::GetRandom() const { return Ctx().GetRandom(); }
const Clock& Component::GetClock() const { return Ctx().GetClock(); }
float Component::FrameTime() const { return Ctx().GetClock().FrameTime(); }

bool Component::ActiveAndEnabled() const {
  return enabled_ && object_ && object_->Live() && object_->ActiveInHierarchy() && !destroying_;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Until the object is live only the flag changes; a call that changes nothing has already
  // returned above.
  if (object_ && object_->Live()) GetWorld().RefreshComponent(*this);
}

RoutineHandle Component::Begin(Routine routine) {
  if (!routine.Valid()) return {};
  if (!object_ || !object_->Live() || !object_->ActiveInHierarchy() || destroying_) {
    GetLog().Warning("cannot begin a routine on '", object_ ? object_->Name() : std::string("?"),
                     "': the object is not active");
    return {};
  }
  return Ctx().GetRoutines().Start(std::move(routine), this);
}

void Component::Stop(RoutineHandle handle) {
  if (object_) Ctx().GetRoutines().Stop(handle);
}

void Component::StopAllRoutines() {
  if (object_) Ctx().GetRoutines().StopAll(this);
}

bool Component::IsRunning(RoutineHandle handle) const {
  return object_ && Ctx().GetRoutines().IsRunning(handle);
}

void Component::TrackRoutine(RoutineHandle handle) {
  // Drop handles of routines that have ended once the list has grown, so that
  // a component that begins many short routines keeps a short list.
  if (routines_.size() >= 16 && routines_.size() == routines_.capacity()) {
    // Size equal to capacity means the next push_back would reallocate, so the sweep runs only
    // then: with 16 of 16 slots used and 10 routines ended, 6 handles stay and the new one becomes
    // the seventh.
    auto& scheduler = Ctx().GetRoutines();
    std::erase_if(routines_, [&](const RoutineHandle& h) { return !scheduler.IsRunning(h); });
  }
  routines_.push_back(handle);
}

// Leaves the list empty, so each tracked handle is handed over once.
std::vector<RoutineHandle> Component::TakeRoutines() { return std::exchange(routines_, {}); }

void Component::StepTick() { noStepTick_ = true; }
void Component::Tick() { noTick_ = true; }
void Component::LateTick() { noLateTick_ = true; }

}  // namespace engine
