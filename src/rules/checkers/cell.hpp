#pragma once

#include <array>
#include <cstdint>

namespace sobremesa::checkers {

// Side of the board. Square numbers are row * TAM + column, 0 to 99.
constexpr int TAM = 10;
constexpr int32_t SQUARES = TAM * TAM;

// One square of the board.
//   player: 0 empty dark square, 1 or 2 a piece of that player, -1 a light square.
//   valid:  the square is dark (playable): row % 2 == column % 2.
//   king:   the piece on the square is a king.
struct Cell {
    int32_t player = 0;
    bool valid = false;
    bool king = false;

    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

// A whole board, indexed [row][column].
using Tabletop = std::array<std::array<Cell, TAM>, TAM>;

constexpr bool IsSquare(int32_t p) { return p >= 0 && p < SQUARES; }
constexpr bool IsDarkSquare(int32_t p) { return IsSquare(p) && (p / TAM) % 2 == (p % TAM) % 2; }
constexpr int32_t SquareOf(int row, int column) { return row * TAM + column; }
constexpr bool OnBoard(int row, int column) { return row >= 0 && row < TAM && column >= 0 && column < TAM; }

// The forward row step of a man of `player`: player 1 moves towards row 9, any other player towards row 0.
constexpr int ForwardStep(int32_t player) { return player == 1 ? 1 : -1; }

// The row on which a man of `player` is crowned.
constexpr int CrowningRow(int32_t player) { return player == 1 ? TAM - 1 : 0; }

inline const Cell& At(const Tabletop& tabletop, int32_t p) { return tabletop[p / TAM][p % TAM]; }
inline Cell& At(Tabletop& tabletop, int32_t p) { return tabletop[p / TAM][p % TAM]; }

// An empty board: every dark square empty, every light square marked -1.
Tabletop EmptyTabletop();

// The opening position: player 1 on the dark squares of rows 0 to 3, player 2 on rows 6 to 9.
Tabletop OpeningTabletop();

}  // namespace sobremesa::checkers
