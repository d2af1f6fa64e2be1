#include "connect4/board.hpp"

#include <algorithm>

namespace sobremesa::connect4 {

Board::Board(std::int32_t width, std::int32_t height)
    : Width(std::clamp(width, 0, MAX_COLUMNS)), Height(std::clamp(height, 0, MAX_ROWS)) {}

std::vector<std::int32_t> Board::GetPossibleMoves() const {
    MoveList moves;
    GetPossibleMoves(moves);
    return {moves.begin(), moves.end()};
}

void Board::Unmove(std::int32_t col) {
    // Only the caller's own last move is taken back; a column that is off the
    // board or empty has nothing to take back and is ignored.
    if (col < 0 || col >= Width || tilesPerColumn[static_cast<std::size_t>(col)] == 0) {
        return;
    }
    const auto c = static_cast<std::size_t>(col);
    const std::int32_t r = --tilesPerColumn[c];
    BoardState& cell = theBoard[static_cast<std::size_t>(r)][c];
    // The piece is cleared from the bitboard of the colour that the cell
    // holds: for the last move made that is CurrentOpponent, and the grid and
    // the bitboards stay in step whatever the caller does.
    const std::int64_t bit = std::int64_t{1} << (col * COLUMN_BITS + r);
    if (cell == BoardState::BLACK) {
        numBlack &= ~bit;
    } else {
        numRed &= ~bit;
    }
    cell = BoardState::EMPTY;
    NextPlayer();
}

BoardState Board::GetTile(std::int32_t row, std::int32_t col) const {
    if (row < 0 || row >= Height || col < 0 || col >= Width) {
        return BoardState::EMPTY;
    }
    const BoardState state = theBoard[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    return state == BoardState::BLACK || state == BoardState::RED ? state : BoardState::EMPTY;
}

bool Board::CheckForWinner() {
    Winner = CheckWinState();
    if (Winner.has_value()) {
        isGameOver = true;
        return true;
    }
    return false;
}

std::int32_t Board::GetAdyacentes(std::int32_t x, std::int32_t y) const {
    const BoardState state = GetTile(x, y);
    if (state == BoardState::EMPTY) {
        return 0;
    }
    // Row, column, rising diagonal, falling diagonal: count the run of equal
    // pieces through the cell in both directions.
    constexpr std::array<std::array<std::int32_t, 2>, 4> DIRECTIONS{{{0, 1}, {1, 0}, {1, 1}, {1, -1}}};
    for (const auto& [dRow, dCol] : DIRECTIONS) {
        std::int32_t run = 1;
        for (std::int32_t sign : {1, -1}) {
            std::int32_t row = x + sign * dRow;
            std::int32_t col = y + sign * dCol;
            while (GetTile(row, col) == state) {
                ++run;
                row += sign * dRow;
                col += sign * dCol;
            }
        }
        if (run >= 4) {
            return 4;
        }
    }
    return 0;
}

std::int32_t Board::GetTilesPerColumn(std::int32_t col) const {
    return col >= 0 && col < Width ? tilesPerColumn[static_cast<std::size_t>(col)] : 0;
}

}  // namespace sobremesa::connect4
