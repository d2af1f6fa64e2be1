#pragma once
// Runs the inverse kinematics of every character once per frame, in
// FrameHook::InverseKinematics (after the animation): first the interaction
// systems move their hands' weights and goals, then the body solvers pose
// the trunks and arms, then the look-at solvers turn the heads.

#include <vector>

#include "engine/core/context.hpp"
#include "engine/core/ref.hpp"

namespace engine::ik {

class BodyIkSolver;
class InteractionSystem;
class LookAtSolver;

class IkSystem final : public Service {
 public:
  explicit IkSystem(Context& context);
  ~IkSystem() override;

  void Register(InteractionSystem& c);
  void Register(BodyIkSolver& c);
  void Register(LookAtSolver& c);
  void Unregister(InteractionSystem& c);
  void Unregister(BodyIkSolver& c);
  void Unregister(LookAtSolver& c);

  // One pass over everything registered, with a frame of `deltaTime`.
  void Run(float deltaTime);

 private:
  Context& context_;
  int hook_;
  std::vector<Ref<InteractionSystem>> interactions_;
  std::vector<Ref<BodyIkSolver>> bodies_;
  std::vector<Ref<LookAtSolver>> looks_;
};

}  // namespace engine::ik
