#pragma once
// The component that holds the one live board of a checkers match and answers
// the rules questions about it (everything of CheckersBoard), and asks the
// computer player for a move.

#include <cstdint>

#include "ai/checkers/iai.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "rules/checkers/checkers_board.hpp"

namespace sobremesa::checkers {

class IAController;

class CheckersLogic : public engine::Component, public CheckersBoard {
 public:
  CheckersLogic();

  // The computer-player driver, wired in the scene.
  engine::Ref<IAController> IA;
  // The computer's chosen step: set to -1 by the caller before each request,
  // then to the answer by GetIAMove_CO.
  std::int32_t from = -1;
  std::int32_t to = -1;

  // Asks the driver for a step of `turno` and, once it has answered, sets
  // `from` and `to`. Begin it on this component. Without a driver (or when
  // the driver cannot run) it logs an error and plays a random legal step,
  // so that the match goes on; when `turno` has no move at all, from and to
  // stay -1 and an error says so.
  engine::Routine GetIAMove_CO(std::int32_t turno, bool first);

  // A legal first step of `player` on the live board, drawn uniformly; NO_STEP
  // when the player cannot move.
  Step AnyLegalStep(std::int32_t player);

  // Sets the board to `grid` through the test-position lists (as Init with
  // `load` does); `load` is left as it was.
  void LoadTabletop(const Tabletop& grid);

 private:
  void Fallback(std::int32_t turno, const char* why);
};

}  // namespace sobremesa::checkers
