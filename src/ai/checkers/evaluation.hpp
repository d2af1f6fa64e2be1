#pragma once
// What the searching checkers players share: the evaluation of a position for
// one player, and the board copies they play on.

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"
#include "rules/checkers/cell.hpp"

namespace sobremesa::checkers {

// The weights of the evaluation.
struct EvaluationWeights {
  static constexpr float pieceValue = 5.0f;        // each own man
  static constexpr float kingValue = 7.75f;        // each own king (instead of pieceValue)
  static constexpr float backValue = 4.0f;         // own piece on its own back row
  static constexpr float boxValue = 2.5f;          // own piece on rows 4 or 5, columns 3 to 6
  static constexpr float midValue = 0.5f;          // own piece on rows 4 or 5, columns 0 to 2 or 7 to 9
  static constexpr float vulnerableValue = -3.0f;  // once per way an opponent piece could jump it
  static constexpr float protectedValue = 3.0f;    // own piece on the edge, or covered
};

// The evaluation of a grid for `player`: only that player's pieces are
// scored; the opponent's pieces only make them vulnerable.
float EvaluateTabletop(const Tabletop& tabletop, std::int32_t player);

// A copy of `old` with the piece on `from` moved to `to` and crowned on its far
// row; `old` is not changed.
Tabletop MovedCopy(std::int32_t from, std::int32_t to, const Tabletop& old);

// The first steps of `player` on a grid: for every movable piece (in the order
// of GetFichasToMove) each destination of Moves with `all` false, as
// (square of the piece, destination). With a capture due these are the first
// landing squares of the longest captures only.
std::vector<engine::IVec2> FirstSteps(std::int32_t player, const Tabletop& tabletop);

// Whether square p holds a piece of the opponent of `player`.
bool HoldsOpponent(const Tabletop& tabletop, std::int32_t p, std::int32_t player);

}  // namespace sobremesa::checkers
