/*
 * Runs the characters' inverse kinematics from one frame hook, over three lists that components
 * join and leave through Register and Unregister. Run keeps a fixed order, because the body
 * solvers read the goals that the interactions have just written, and the heads are aimed from the
 * pose the bodies leave. The lists hold references, so a component that is gone is skipped and
 * then dropped.
 */
#include "engine/ik/ik_system.hpp"

#include <algorithm>

#include "engine/ik/body_solver.hpp"
#include "engine/ik/interaction.hpp"
#include "engine/ik/look_at_solver.hpp"

namespace engine::ik {

namespace {

template <class T>
void Add(std::vector<Ref<T>>& list, T& c) {
  for (auto& r : list) {
    if (r.Get() == &c) return;
  }
  list.emplace_back(c);
}

template <class T>
void Remove(std::vector<Ref<T>>& list, T& c) {
  std::erase_if(list, [&](const Ref<T>& r) { return r.Get() == &c || !r; });
}

// Runs `run` on each live, enabled entry; entries added meanwhile wait for the next pass.
template <class T, class Fn>
void Each(std::vector<Ref<T>>& list, Fn run) {
  const std::size_t n = list.size();
  // The second bound covers a list that shrinks while `run` works.
  for (std::size_t i = 0; i < n && i < list.size(); ++i) {
    // A copy, since `run` may register a component and the growing vector would move its elements.
    Ref<T> r = list[i];
    if (T* c = r.Get(); c && c->ActiveAndEnabled()) run(*c);
  }
  std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

}  // namespace

IkSystem::IkSystem(Context& context) : context_(context) {
  hook_ = context_.AddHook(FrameHook::InverseKinematics, [this] { Run(context_.GetClock().FrameTime()); });
}

// The hook's callback holds `this`, so it must not outlive the system.
IkSystem::~IkSystem() { context_.RemoveHook(hook_); }

void IkSystem::Register(InteractionSystem& c) { Add(interactions_, c); }
void IkSystem::Register(BodyIkSolver& c) { Add(bodies_, c); }
void IkSystem::Register(LookAtSolver& c) { Add(looks_, c); }
void IkSystem::Unregister(InteractionSystem& c) { Remove(interactions_, c); }
void IkSystem::Unregister(BodyIkSolver& c) { Remove(bodies_, c); }
void IkSystem::Unregister(LookAtSolver& c) { Remove(looks_, c); }

void IkSystem::Run(float deltaTime) {
  Each(interactions_, [&](InteractionSystem& c) { c.Advance(deltaTime); });
  Each(bodies_, [](BodyIkSolver& c) { c.Solve(); });
  Each(looks_, [&](LookAtSolver& c) { c.Solve(deltaTime); });
}

}  // namespace engine::ik
