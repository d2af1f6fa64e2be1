#pragma once
// Interactions of a character's hands with objects.
//
// An InteractionObject marks what a hand grips: its object's position is
// where the wrist goes, its forward and twist axis give the hand's rotation.
// The InteractionSystem of a character starts and stops the interaction of
// an effector (a hand) with such an object and drives the body solver's
// goal of that hand: the weight rises from 0 to 1 over the object's reach
// time while the hand follows the object, and falls back to 0 over its
// release time after the interaction stops, the hand letting go where it was.

#include <array>

#include "engine/core/component.hpp"
#include "engine/core/context.hpp"
#include "engine/ik/body_solver.hpp"

namespace engine::ik {

class LookAtSolver;

class InteractionObject final : public Component {
 public:
  // In this object's frame: the way the back of the gripping hand faces
  // (the hand's +Y); the hand's +Z follows this object's forward. A twist
  // axis along the forward (or zero) leaves the hand at this object's rotation.
  Vec3 twistAxis{0.0f, 1.0f, 0.0f};
  float rotationWeight = 1.0f;  // how much of the hand's rotation the grip sets
  float reachTime = 0.3f;       // seconds for the weight to rise from 0 to 1
  float releaseTime = 0.3f;     // seconds for it to fall from 1 to 0

  Vec3 GripPosition() const;
  Quat GripRotation() const;
};

class InteractionSystem final : public Component {
 public:
  // The body solver it drives; none set: the first on this object or its
  // children, looked up when first needed.
  void SetSolver(BodyIkSolver& solver);
  BodyIkSolver* Solver();

  // Starts the interaction of `effector` with `object`. While one is running
  // for that effector it is interrupted only when `interrupt` is true;
  // otherwise nothing changes and the call gives false.
  bool StartInteraction(Effector effector, InteractionObject& object, bool interrupt);
  // Stops it (the hand then lets go over the object's release time); false
  // when none was running.
  bool StopInteraction(Effector effector);
  bool InInteraction() const;
  bool InInteraction(Effector effector) const;
  // The object of the running interaction, or null.
  InteractionObject* CurrentObject(Effector effector) const;
  // The effector's weight as the interaction drives it, 0 ... 1.
  float EffectorWeight(Effector effector) const;

  // The look-at solver that goes with this system (none by default).
  void SetLookAtSolver(LookAtSolver* solver);
  LookAtSolver* GetLookAtSolver() const;

  // Moves the weights on by `deltaTime` and writes the solver's hand goals
  // (the IK system calls it every frame before the solvers run).
  void Advance(float deltaTime);

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  struct Hand {
    Ref<InteractionObject> object;
    bool running = false;
    bool driving = false;   // the goal is this system's to write
    float progress = 0.0f;  // 0 ... 1, eased into the weight
    float reachTime = 0.3f;
    float releaseTime = 0.3f;
    float rotationWeight = 1.0f;
    Vec3 position{0.0f};
    Quat rotation = IdentityRotation();
  };
  Hand& HandOf(Effector e) { return hands_[static_cast<std::size_t>(e)]; }
  const Hand& HandOf(Effector e) const { return hands_[static_cast<std::size_t>(e)]; }

  Ref<BodyIkSolver> solver_;
  bool searched_ = false;
  Ref<LookAtSolver> lookAt_;
  std::array<Hand, EFFECTOR_COUNT> hands_{};
};

}  // namespace engine::ik
