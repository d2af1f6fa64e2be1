#pragma once
// The driver of the checkers computer players: it asks the searching player
// or the random player for a step and keeps the computer from shuttling a
// piece back and forth.

#include <cstdint>
#include <vector>

#include "ai/checkers/iai.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace sobremesa::checkers {

class CheckersLogic;

class IAController : public engine::Component {
 public:
  // The random player and the searching player (minimax or tree search), wired in the scene.
  engine::Ref<IAI> random;
  engine::Ref<IAI> tree;
  // The step delivered by the last request.
  std::int32_t from = -1;
  std::int32_t to = -1;
  // True when from and to hold the answer to the current request.
  bool ready = false;
  // The last two steps delivered, oldest first.
  std::vector<Step> lastMoves;

  // One request (begin it on this component): the searching player answers
  // when `first` is set and `turno` has more than two movable pieces, the
  // random player otherwise; an answer equal to the step delivered two
  // requests ago is replaced, once, by the random player's. Ends with from,
  // to and ready set. With no player wired it logs an error and plays a
  // random legal step.
  engine::Routine DoTurno(engine::Ref<CheckersLogic> checkersLogic, std::int32_t turno, bool first);

 private:
  // Sets the player up for a request and begins its search; false when it
  // cannot run.
  static bool StartPlayer(const engine::Ref<IAI>& player, const engine::Ref<CheckersLogic>& checkersLogic,
                          std::int32_t turno);
  void Deliver(Step v);

  // The player being waited for. (The wait's predicate captures only `this`:
  // GCC 12 destroys a co_await temporary's non-trivial captures twice.)
  engine::Ref<IAI> asking_;
};

}  // namespace sobremesa::checkers
