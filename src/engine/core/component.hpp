#pragma once
// Components: the behaviour attached to scene objects.
//
// The frame loop calls a component's hooks (all optional):
//   OnCreated      once, when its object is first active in the hierarchy
//                  (at once when added to a live active object; for objects
//                  built by a prefab or a scene builder, after the whole tree
//                  is built, so that the builder's wiring is in place)
//   OnEnabled      each time it becomes enabled and active in the hierarchy
//   OnStarted      once, before its first physics-step tick or frame tick
//   StepTick       every physics step (fixed 0.02 s)
//   Tick           every frame
//   LateTick       every frame, after animation (movement is done by then)
//   OnTriggerEntered / OnTriggerExited / OnContact   physics events
//   OnDisabled     each time it stops being enabled and active
//   OnDestroyed    once, when it is destroyed (only if OnCreated ran)
//   OnQuit         when the application quits, before anything is destroyed
// Do not call the base class's Tick, LateTick or StepTick from an override:
// the base versions tell the loop that the component does not need them.

#include <string>
#include <vector>

#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace engine {

class Clock;
class Collider;
class Context;
class Log;
class Random;
class SceneObject;
class World;
struct Contact;

class Component : public Tracked {
 public:
  Component();
  ~Component() override;

  SceneObject& Object() const { return *object_; }
  World& GetWorld() const;
  Context& Ctx() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool ActiveAndEnabled() const;

  // Routines. Beginning one on an inactive object logs a warning and runs nothing.
  RoutineHandle Begin(Routine routine);
  void Stop(RoutineHandle handle);
  void StopAllRoutines();
  bool IsRunning(RoutineHandle handle) const;

  // Shortcuts to the context's services.
  Log& GetLog() const;
  Random& GetRandom() const;
  const Clock& GetClock() const;
  float FrameTime() const;

  // Hooks (see the top of this file).
  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnStarted() {}
  virtual void StepTick();
  virtual void Tick();
  virtual void LateTick();
  virtual void OnTriggerEntered(Collider& /*other*/) {}
  virtual void OnTriggerExited(Collider& /*other*/) {}
  virtual void OnContact(const Contact& /*contact*/) {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnQuit() {}

 private:
  friend class World;
  friend class SceneObject;
  friend class RoutineScheduler;

  void TrackRoutine(RoutineHandle handle);
  std::vector<RoutineHandle> TakeRoutines();

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;    // OnCreated has run
  bool started_ = false;    // OnStarted has run
  bool hooksOn_ = false;    // OnEnabled ran without a matching OnDisabled
  bool destroying_ = false;
  bool noStepTick_ = false, noTick_ = false, noLateTick_ = false;
  std::vector<RoutineHandle> routines_;
};

}  // namespace engine
