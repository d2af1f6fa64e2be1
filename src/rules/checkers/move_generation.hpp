#pragma once

#include <cstdint>

#include "rules/checkers/cell.hpp"
#include "rules/checkers/small_list.hpp"

// Move and capture generation. Every operation reads the grid it is given and
// never changes it; `addeds` (the squares of the pieces already taken in the
// sequence being worked out) is appended to and popped again, so each call
// returns with it as it came in.
//
// Arguments shared by the operations:
//   origen      the moving piece: its player and king flag decide the rules used
//               (it need not stand on (x, y)).
//   x, y        row and column of the square to search from.
//   addeds      squares of the pieces taken so far in this sequence, in order.
//   all         also list what follows the first jump (continuation squares or pieces).
//   tabletop    the grid to read.
//   dirx, diry  row and column step of the jump that led to (x, y); 0, 0 at the
//               start of a move. The direction (-dirx, -diry) is not searched.
//
// Directions are tried in the order (-1,-1), (-1,+1), (+1,-1), (+1,+1), as
// (row step, column step). An opponent piece is a square whose player is
// neither 0 nor origen.player.
namespace sobremesa::checkers {

// Square lists: piece squares, destinations, captured pieces.
using SquareList = SmallList<int32_t, 32>;

struct Direction {
    int dr;
    int dc;
};

inline constexpr Direction DIRECTIONS[4] = {{-1, -1}, {-1, +1}, {+1, -1}, {+1, +1}};

// The most pieces that `origen` can take in one sequence from (x, y); 0 when it cannot capture.
int32_t EatensCount(const Cell& origen, int x, int y, SquareList& addeds, const Tabletop& tabletop, int dirx,
                    int diry);

// Destinations from (x, y). Without a capture: the plain moves in direction order
// (a king's square by square outward). With a capture: only the landing squares
// whose sequence takes the most pieces, nearest first within a direction; with
// `all` each landing square is followed by its own continuation squares. A
// non-empty `addeds` suppresses plain moves.
SquareList Moves(const Cell& origen, int x, int y, SquareList& addeds, bool all, const Tabletop& tabletop,
                 int dirx, int diry);

// Squares of the opponent pieces that can be taken from (x, y): one per direction
// with a landing square; with `all` each one is followed by the pieces of its
// continuation (ties between landing squares of one direction and shorter later
// directions thin the list, see the notes in move_generation.cpp).
SquareList Eatens(const Cell& origen, int x, int y, SquareList& addeds, bool all, const Tabletop& tabletop,
                  int dirx, int diry);

// The squares of `player`'s pieces that may move, ascending: with a capture
// anywhere, only the pieces that can take the most; otherwise the pieces with an
// empty diagonal neighbour in their forward row (for a king, either row).
SquareList GetFichasToMove(int32_t player, const Tabletop& tabletop);

// The square just beyond `eated` on the diagonal from `orig`, computed
// arithmetically (it may lie off the board when `eated` is on the edge), or -1
// when `eated` is not on a diagonal through `orig`, a piece stands between
// them, or either square is not a square of the board (or both are the same).
int32_t GetPath(int32_t orig, int32_t eated, const Tabletop& tabletop);

}  // namespace sobremesa::checkers
