#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "rules/checkers/cell.hpp"
#include "rules/checkers/position.hpp"

// A compact form of a position for counting move sequences quickly (perft).
// It follows exactly the rules of GetCompleteMoves (longest capture per the
// counts of EatensCount, captured pieces and the starting square staying
// occupied while a sequence is worked out, further steps avoiding squares
// already landed on unless every candidate is one, crowning on any landing
// square of the far row); the tests check the counts against the grid-based
// layer and against a separate enumeration.
//
// Bit layout: the 50 dark squares in rows of five, with one unused bit after
// every second row, so that a diagonal step is always the same shift:
// bit(row, column) = (11 * row + column) / 2; +1 row +1 column is +6 bits,
// +1 row -1 column +5, -1 row +1 column -5, -1 row -1 column -6. The unused
// bits (5, 16, 27, 38, 49) and every bit from 55 up are never set.
namespace sobremesa::checkers {

struct BitBoard {
    uint64_t pieces[2] = {0, 0};  // [0] player 1, [1] player 2
    uint64_t kings = 0;           // kings of either player
    int32_t turno = 1;

    friend bool operator==(const BitBoard&, const BitBoard&) = default;
};

// One complete move in compact form.
struct BitMove {
    uint64_t captured = 0;  // bits of the pieces taken
    int8_t from = 0;        // bit of the moving piece
    int8_t to = 0;          // bit of its last landing square
    bool crowns = false;    // a man that lands on its far row on some step
};

constexpr uint64_t BIT_BOARD_SQUARES = ((uint64_t{1} << 55) - 1) & ~((uint64_t{1} << 5) | (uint64_t{1} << 16) |
                                                                      (uint64_t{1} << 27) | (uint64_t{1} << 38) |
                                                                      (uint64_t{1} << 49));

constexpr int BitOfSquare(int32_t p) { return (11 * (p / TAM) + p % TAM) / 2; }
// The square number of a bit of the layout (a dark square).
constexpr int32_t SquareOfBit(int bit) {
    const int row = (2 * bit) / 11;
    return row * TAM + (2 * bit - 11 * row);
}

// The compact form of a grid position; empty when the grid holds anything else
// than -1 on light squares and 0, 1 or 2 on dark squares, or when the player to
// move is not 1 or 2.
std::optional<BitBoard> ToBitBoard(const Position& position);

// The complete moves of the side to move, appended to `out` (cleared first).
void GenerateBitMoves(const BitBoard& board, std::vector<BitMove>& out);

// How many complete moves the side to move has.
uint64_t CountBitMoves(const BitBoard& board);

// The position after the move, with the other side to move.
BitBoard ApplyBitMove(const BitBoard& board, const BitMove& move);

}  // namespace sobremesa::checkers
