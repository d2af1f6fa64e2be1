#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

namespace sobremesa::connect4 {

// The state of a cell, and the identity of a player.
enum class BoardState : std::int32_t {
    EMPTY = 0,
    BLACK = 1,
    RED = 2,
};

// The result of a decided game; an undecided game has no value.
enum class WinState : std::int32_t {
    BLACKWIN = 0,
    REDWIN = 1,
    TIE = 2,
};

// Capacity of the board. The bitboards give each column seven bits: six
// playable rows and a guard bit above them that is never set.
inline constexpr std::int32_t MAX_COLUMNS = 7;
inline constexpr std::int32_t MAX_ROWS = 6;
inline constexpr std::int32_t COLUMN_BITS = 7;

// The legal columns of a position in ascending order, without allocating.
struct MoveList {
    std::array<std::int32_t, MAX_COLUMNS> columns{};
    std::int32_t count = 0;

    std::int32_t operator[](std::int32_t index) const { return columns[static_cast<std::size_t>(index)]; }
    const std::int32_t* begin() const { return columns.data(); }
    const std::int32_t* end() const { return columns.data() + count; }
};

// A Connect Four position: the cell grid (row 0 at the bottom, column 0 at
// the left), one bitboard per player (cell (r, c) is bit c * 7 + r), the side
// to move and the result once recorded by CheckForWinner.
//
// The board is built 7 x 6. A width above 7 or a height above 6 does not fit
// the bitboards and is reduced to that; negative sizes become 0.
class Board {
public:
    Board(std::int32_t width, std::int32_t height);

    std::int32_t Width;
    std::int32_t Height;

private:
    std::int64_t numRed = 0;
    std::int64_t numBlack = 0;
    std::array<std::int32_t, MAX_COLUMNS> tilesPerColumn{};
    std::array<std::array<BoardState, MAX_COLUMNS>, MAX_ROWS> theBoard{};

public:
    BoardState CurrentPlayer = BoardState::RED;
    BoardState CurrentOpponent = BoardState::BLACK;
    std::optional<WinState> Winner;
    bool isGameOver = false;

    // An independent copy of every field. The board holds no pointers, so a
    // plain copy (or assignment into an existing board) does the same.
    Board Copy() const { return *this; }

    bool operator==(const Board& other) const = default;

    // The legal columns in ascending order.
    std::vector<std::int32_t> GetPossibleMoves() const;

    // The same columns written into moves; returns their number.
    std::int32_t GetPossibleMoves(MoveList& moves) const {
        std::int32_t count = 0;
        for (std::int32_t column = 0; column < Width; ++column) {
            if (CheckMove(column)) {
                moves.columns[static_cast<std::size_t>(count++)] = column;
            }
        }
        moves.count = count;
        return count;
    }

    bool CheckMove(std::int32_t column) const {
        return column >= 0 && column < Width && tilesPerColumn[static_cast<std::size_t>(column)] < Height;
    }

    // Drops a piece of CurrentPlayer into col and passes the turn; an illegal
    // column changes nothing at all.
    void MakeMove(std::int32_t col) {
        if (!CheckMove(col)) {
            return;
        }
        const auto c = static_cast<std::size_t>(col);
        const std::int32_t r = tilesPerColumn[c];
        theBoard[static_cast<std::size_t>(r)][c] = CurrentPlayer;
        const std::int64_t bit = std::int64_t{1} << (col * COLUMN_BITS + r);
        if (CurrentPlayer == BoardState::BLACK) {
            numBlack ^= bit;
        } else {
            numRed ^= bit;
        }
        ++tilesPerColumn[c];
        NextPlayer();
    }

    // Takes back the last move, which was made in col. Neither this nor
    // MakeMove touches Winner or isGameOver.
    void Unmove(std::int32_t col);

    void NextPlayer() {
        CurrentPlayer = CurrentPlayer == BoardState::BLACK ? BoardState::RED : BoardState::BLACK;
        CurrentOpponent = CurrentOpponent == BoardState::BLACK ? BoardState::RED : BoardState::BLACK;
    }

    // The state of one cell; EMPTY outside the board.
    BoardState GetTile(std::int32_t row, std::int32_t col) const;

    // The result of the position, without side effects. A full board is a
    // TIE even when its last piece made four; otherwise only the side that
    // moved last is examined.
    std::optional<WinState> CheckWinState() const {
        if (Width <= 0 || std::popcount(static_cast<std::uint64_t>(numRed | numBlack)) == Width * Height) {
            return WinState::TIE;
        }
        if (CurrentPlayer == BoardState::RED) {
            if (HasFour(numBlack)) {
                return WinState::BLACKWIN;
            }
        } else if (HasFour(numRed)) {
            return WinState::REDWIN;
        }
        return std::nullopt;
    }

    // Records the result in Winner and isGameOver; true when decided.
    bool CheckForWinner();

    // 4 when the cell at row x, column y lies in a line of four equal pieces,
    // otherwise 0 (also for empty cells and cells outside the board).
    std::int32_t GetAdyacentes(std::int32_t x, std::int32_t y) const;

    // Four in a row on a bitboard: along a row (7), up a column (1), and the
    // two diagonals (6 falls to the right, 8 rises to the right).
    static bool HasFour(std::int64_t bitboard) {
        const auto b = static_cast<std::uint64_t>(bitboard);
        for (const int shift : {7, 1, 6, 8}) {
            const std::uint64_t pairs = b & (b >> shift);
            if ((pairs & (pairs >> (2 * shift))) != 0) {
                return true;
            }
        }
        return false;
    }

    std::int64_t GetNumRed() const { return numRed; }
    std::int64_t GetNumBlack() const { return numBlack; }
    // The pieces in a column; 0 outside the board.
    std::int32_t GetTilesPerColumn(std::int32_t col) const;
};

}  // namespace sobremesa::connect4
