#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rules/checkers/cell.hpp"
#include "rules/checkers/checkers_board.hpp"
#include "rules/checkers/move_generation.hpp"
#include "rules/checkers/small_list.hpp"

// Whole moves, built step by step the way the turn controller builds them: a
// plain move is one step; a capture is recorded one landing square at a time on
// the unchanged board (the captured pieces and the moving piece's starting
// square stay occupied while the sequence is worked out), and is applied only
// once complete: the piece is moved through every landing square in order
// (which crowns it on its far row, also in the middle of a sequence), then each
// captured piece is removed.
namespace sobremesa::checkers {

using MovePath = SmallList<int32_t, 12>;

struct CompleteMove {
    int32_t origin = -1;  // square of the moving piece
    MovePath landings;    // the squares it lands on, in order; the last is its destination
    MovePath captured;    // squares of the pieces it takes, in the order taken; empty for a plain move

    bool IsCapture() const { return !captured.empty(); }
    int32_t Destination() const { return landings.empty() ? -1 : landings.back(); }

    friend bool operator==(const CompleteMove&, const CompleteMove&) = default;
};

using CompleteMoveList = std::vector<CompleteMove>;

// The square of the piece captured by a capture step from `from` to `destino`:
// the first piece met walking the diagonal towards `destino`, stopping before
// the square that shares its row or column; -1 when there is none.
int32_t CapturedOnStep(int32_t from, int32_t destino, const Tabletop& tabletop);

// The candidate landing squares of a further step of a capture sequence: the
// landing squares of the longest continuations of `selected` (the moving piece)
// from `pos`, given the pieces taken so far (`eateds`), without the squares the
// piece has already landed on in this move (`movesDone`). When every candidate is
// such a square (a ring back onto an earlier landing square), all of them are
// kept, so the sequence can always be completed.
SquareList StepMoves(const Cell& selected, int32_t pos, SquareList& eateds, const MovePath& movesDone,
                     const Tabletop& tabletop);

// Every complete move of `player` on the grid: pieces in the order of
// GetFichasToMove, first steps in the order of Moves, further steps in the
// order of StepMoves. Empty when the player cannot move, and for a player code
// other than 1 or 2.
CompleteMoveList GetCompleteMoves(int32_t player, const Tabletop& tabletop);

// The complete move that the turn controller plays for a computer player's
// answer (`from`, `to`): `to` is the first step, each further step of a capture
// is the first entry of StepMoves. Empty when `to` is not a first step of a
// movable piece on `from`.
std::optional<CompleteMove> ControllerMove(int32_t from, int32_t to, const Tabletop& tabletop);

// Whether the move is one of player's complete moves on the grid.
bool IsLegal(const CompleteMove& move, int32_t player, const Tabletop& tabletop);

// Applies a complete move: Move through every landing square, then RemoveFicha
// for every captured piece (on the board, with a diagnostic line each).
void ApplyMove(CheckersBoard& board, const CompleteMove& move);
void ApplyMove(Tabletop& tabletop, const CompleteMove& move);

}  // namespace sobremesa::checkers
