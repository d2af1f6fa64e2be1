#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rules/checkers/complete_move.hpp"
#include "rules/checkers/position.hpp"

// Draughts notation for this board (see docs/checkers-notation.md).
//
// The 50 dark squares are numbered 1 to 50 as in international draughts, seen
// from White's side: White is player 1 (the side on rows 0 to 3, moving towards
// row 9), Black is player 2. Row 0 is White's near row and column 0 its left
// edge, so number n = (9 - row) * 5 + column / 2 + 1: square 0 is 46, square 99 is 5.
//
// Positions: "W:W31,32,...:B1,2,..." (side to move, then White's and Black's
// pieces, kings marked K, ranges such as 31-50 accepted when reading).
// Moves: "32-28" for a plain move, "28x19" for a capture, with the landing
// squares in between ("28x19x10") where that is needed to tell two captures apart.
namespace sobremesa::checkers {

constexpr int32_t WHITE = 1;  // player code of White, the side that moves first in the opening
constexpr int32_t BLACK = 2;

// The square (row * 10 + column) of number 1 to 50, or -1.
int32_t SquareOfNumber(int number);
// The number 1 to 50 of a dark square, or 0 for a light square or a number outside 0 to 99.
int NumberOfSquare(int32_t square);

// The outcome of reading text: a value, or a message saying what is wrong.
template <typename T>
class ReadResult {
public:
    static ReadResult Ok(T value) {
        ReadResult r;
        r.value_ = std::move(value);
        return r;
    }
    static ReadResult Error(std::string message) {
        ReadResult r;
        r.error_ = std::move(message);
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    // The value; throws std::bad_optional_access when reading failed.
    const T& value() const { return value_.value(); }
    T& value() { return value_.value(); }
    // The message; empty when reading succeeded.
    const std::string& error() const { return error_; }

private:
    ReadResult() = default;
    std::optional<T> value_;
    std::string error_;
};

// Reads a position. Whitespace around the text and around its items is allowed.
ReadResult<Position> ReadPosition(std::string_view text);

// Writes a position: side to move ("B" when turno is 2, "W" otherwise), White's
// then Black's pieces in ascending number, kings marked K. Dark squares that
// hold anything else than a piece of player 1 or 2 are written as empty.
std::string WritePosition(const Position& position);

// A move as written: its squares and whether it is a capture.
struct MoveText {
    bool capture = false;
    SmallList<int32_t, 24> squares;  // board squares, origin first
};

// Reads the text of a move without looking at a position.
ReadResult<MoveText> ParseMoveText(std::string_view text);

// Reads a move and finds it among the complete moves of the side to move. For a
// capture the squares written between the first and the last must be landing
// squares of the move, in order; a text that fits several moves is rejected.
ReadResult<CompleteMove> ReadMove(std::string_view text, const Position& position);

// Writes a move: "a-b", "axb", or with every landing square ("axbxc") when
// another move in `legal` has the same origin and destination.
std::string WriteMove(const CompleteMove& move, const CompleteMoveList& legal);
std::string WriteMove(const CompleteMove& move, const Position& position);
// Writes a move with every landing square.
std::string WriteFullMove(const CompleteMove& move);

}  // namespace sobremesa::checkers
