/*
 * Scores a grid for one player and supplies the board helpers that a search needs to try steps.
 * EvaluateTabletop adds up independent amounts for each of the player's pieces, while FirstSteps
 * and MovedCopy give the steps to try and the grids that result. Nothing is kept between calls,
 * and the grids passed in are not changed.
 */
#include "ai/checkers/evaluation.hpp"

#include "rules/checkers/checkers_board.hpp"
#include "rules/checkers/move_generation.hpp"

namespace sobremesa::checkers {

namespace {

using W = EvaluationWeights;

const Cell& CellAt(const Tabletop& tabletop, int row, int column) { return tabletop[row][column]; }

}  // namespace

float EvaluateTabletop(const Tabletop& tabletop, std::int32_t player) {
  float value = 0.0f;
  // Swaps the two player numbers: 1 % 2 + 1 = 2 and 2 % 2 + 1 = 1.
  const std::int32_t opponent = player % 2 + 1;
  const int backRow = player == 1 ? 0 : TAM - 1;
  for (int i = 0; i < TAM; ++i) {
    for (int j = 0; j < TAM; ++j) {
      const Cell& cell = tabletop[i][j];
      if (!cell.valid || cell.player != player) continue;
      value += cell.king ? W::kingValue : W::pieceValue;
      if (i == backRow) {
        value += W::protectedValue + W::backValue;
        // Skips the edge test below, which would add protectedValue a second time. A man here is
        // worth 5 + 3 + 4 = 12.
        continue;
      }
      // No `continue` here, because the edge and neighbour terms still apply: a man on row 4,
      // column 0 gets 5 + 0.5 + 3 = 8.5.
      if (i == 4 || i == 5) value += (j >= 3 && j <= 6) ? W::boxValue : W::midValue;
      if (i == 0 || i == TAM - 1 || j == 0 || j == TAM - 1) {
        value += W::protectedValue;  // nothing can jump a piece on the edge
        continue;
      }
      // The piece is inside the board, so its four neighbours exist.
      const Cell& a = CellAt(tabletop, i + 1, j + 1);
      const Cell& b = CellAt(tabletop, i + 1, j - 1);
      const Cell& c = CellAt(tabletop, i - 1, j + 1);
      const Cell& d = CellAt(tabletop, i - 1, j - 1);
      // A jump needs an opponent on one corner and an empty square on the opposite one. The pairs
      // are a with d and b with c, each tried both ways, so two open lines cost 6.
      const auto jumpLine = [opponent](const Cell& first, const Cell& second) {
        return first.valid && first.player == opponent && second.valid && second.player == 0;
      };
      if (jumpLine(a, d)) value += W::vulnerableValue;
      if (jumpLine(c, b)) value += W::vulnerableValue;
      if (jumpLine(b, c)) value += W::vulnerableValue;
      if (jumpLine(d, a)) value += W::vulnerableValue;
      const auto covering = [player](const Cell& n) { return n.valid && (n.player == player || n.king); };
      // The four pairs are corners on the same side of the piece; opposite corners such as a and d
      // are not enough. The bonus is added once, however many pairs match.
      if ((covering(a) && covering(b)) || (covering(a) && covering(c)) || (covering(b) && covering(d)) ||
          (covering(c) && covering(d))) {
        value += W::protectedValue;
      }
    }
  }
  return value;
}

Tabletop MovedCopy(std::int32_t from, std::int32_t to, const Tabletop& old) {
  Tabletop next = old;
  Move(next, from, to);
  return next;
}

std::vector<engine::IVec2> FirstSteps(std::int32_t player, const Tabletop& tabletop) {
  std::vector<engine::IVec2> steps;
  for (const std::int32_t g : GetFichasToMove(player, tabletop)) {
    SquareList none;
    const Cell& cell = At(tabletop, g);
    for (const std::int32_t h : Moves(cell, g / TAM, g % TAM, none, false, tabletop, 0, 0)) {
      steps.emplace_back(g, h);
    }
  }
  return steps;
}

bool HoldsOpponent(const Tabletop& tabletop, std::int32_t p, std::int32_t player) {
  // Comes first because `p` may be no square at all, and At must not be given such an index.
  if (!IsSquare(p)) return false;
  const std::int32_t owner = At(tabletop, p).player;
  return owner > 0 && owner != player;
}

}  // namespace sobremesa::checkers
