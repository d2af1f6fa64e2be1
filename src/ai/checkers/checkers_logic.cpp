/*
 * Connects the live board to the computer player that moves on it. GetIAMove_CO starts the
 * driver's DoTurno, waits for its answer and copies the step into `from` and `to`, which the
 * caller reads once the routine has ended. When the driver is absent, cannot start or disappears,
 * Fallback fills the same two fields from AnyLegalStep.
 */
#include "ai/checkers/checkers_logic.hpp"

#include <string>

#include "ai/checkers/evaluation.hpp"
#include "ai/checkers/ia_controller.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace sobremesa::checkers {

CheckersLogic::CheckersLogic() {
  log = [this](std::string_view line) { GetLog().Info("checkers: ", line); };
}

Step CheckersLogic::AnyLegalStep(std::int32_t player) {
  const std::vector<Step> steps = FirstSteps(player, tabletop);
  if (steps.empty()) return NO_STEP;
  // The index relies on Range leaving out its upper end: four steps give 0 to 3.
  return steps[static_cast<std::size_t>(GetRandom().Range(0, static_cast<int>(steps.size())))];
}

void CheckersLogic::LoadTabletop(const Tabletop& grid) {
  const bool wasLoad = load;
  save.clear();
  kings.clear();
  for (int p = 0; p < SQUARES; ++p) {
    save.push_back(At(grid, p).player);
    kings.push_back(At(grid, p).king);
  }
  load = true;
  Init();
  load = wasLoad;
}

void CheckersLogic::Fallback(std::int32_t turno, const char* why) {
  const Step step = AnyLegalStep(turno);
  if (step == NO_STEP) {
    GetLog().Error("checkers: ", why, ", and player ", turno, " has no move");
    return;
  }
  GetLog().Error("checkers: ", why, "; playing a random legal move for player ", turno);
  from = step.x;
  to = step.y;
}

engine::Routine CheckersLogic::GetIAMove_CO(std::int32_t turno, bool first) {
  IAController* driver = IA.Get();
  if (driver == nullptr) {
    Fallback(turno, "no computer player is wired to the board");
    co_return;
  }
  // Cleared before the request begins, so that the previous answer cannot end the wait below.
  driver->ready = false;
  const engine::RoutineHandle handle = driver->Begin(driver->DoTurno(engine::Ref<CheckersLogic>(this), turno, first));
  if (handle.Empty()) {
    Fallback(turno, "the computer player cannot run (its object is not active)");
    co_return;
  }
  co_await engine::FrameEnd{};
  // The wait also ends when the driver disappears, which is why IA is tested again before its
  // fields are read.
  co_await engine::While{[this] { return IA && !IA->ready; }};
  if (!IA) {
    Fallback(turno, "the computer player went away while it was thinking");
    co_return;
  }
  from = IA->from;
  to = IA->to;
  if (from == -1 || to == -1) GetLog().Error("checkers: the computer player found no move for player ", turno);
}

}  // namespace sobremesa::checkers
