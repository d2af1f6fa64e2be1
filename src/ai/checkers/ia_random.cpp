/*
 * Collects the steps open to Player piece by piece, one frame apart, drops the one that would undo
 * the held step, and draws the answer by random index. `move` is an input as well as the result:
 * it is read for the reversal test and then overwritten. Each wait is followed by a check of the
 * request number, since a later request clears and refills the same `moves`.
 */
#include "ai/checkers/ia_random.hpp"

#include <algorithm>

#include "ai/checkers/checkers_logic.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"

namespace sobremesa::checkers {

engine::Routine IA_Random::Process(engine::Ref<CheckersLogic> board) {
  const std::uint32_t request = ++request_;
  moves.clear();
  if (!board) {
    GetLog().Error("checkers: the random player was asked for a move without a board");
    move = NO_STEP;
    ready = true;
    co_return;
  }
  const SquareList fichas = board->GetFichasToMove(Player);
  for (const std::int32_t i : fichas) {
    co_await engine::FrameEnd{};
    if (request != request_) co_return;  // a later request took over
    if (!board) break;
    SquareList none;
    for (const std::int32_t d : board->Moves(i, false, board->GetCelda(i), none)) moves.emplace_back(i, d);
  }
  co_await engine::FrameEnd{};
  if (request != request_) co_return;  // a later request took over
  // {0, 0} is the value before any step has been held. A held 12->16 rules out 16->12.
  if (move != Step{0, 0}) {
    const Step reversal{move.y, move.x};
    std::vector<Step> kept;
    std::copy_if(moves.begin(), moves.end(), std::back_inserter(kept), [&](Step s) { return s != reversal; });
    if (kept.empty() && !moves.empty()) {
      GetLog().Info("checkers: the only move left reverses the last one; the random player plays it");
    } else {
      moves = std::move(kept);
    }
  }
  if (moves.empty()) {
    GetLog().Error("checkers: the random player found no move for player ", Player);
    move = NO_STEP;
  } else {
    move = moves[static_cast<std::size_t>(GetRandom().Range(0, static_cast<int>(moves.size())))];
  }
  ready = true;
}

}  // namespace sobremesa::checkers
