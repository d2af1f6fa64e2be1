#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "connect4/board.hpp"

namespace sobremesa::connect4::testing {

// Names parameterised cases after their name field.
struct CaseName {
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& param) const {
        return param.param.name;
    }
};

// A position drawn as six rows of seven characters, the top row first: 'R'
// red, 'B' black, '.' empty. Pieces must rest on pieces below them.
using Picture = std::array<std::string_view, 6>;

// Builds the pictured position with the board's own operations: the pieces
// of each column are dropped bottom-up, passing the turn without a move
// whenever the next piece is of the other colour; then toMove is to move.
inline Board FromPicture(const Picture& picture, BoardState toMove) {
    Board board(7, 6);
    for (std::int32_t col = 0; col < 7; ++col) {
        for (std::int32_t row = 0; row < 6; ++row) {
            const char cell = picture[static_cast<std::size_t>(5 - row)][static_cast<std::size_t>(col)];
            if (cell == '.') {
                continue;
            }
            const BoardState colour = cell == 'R' ? BoardState::RED : BoardState::BLACK;
            if (board.CurrentPlayer != colour) {
                board.NextPlayer();
            }
            board.MakeMove(col);
        }
    }
    if (board.CurrentPlayer != toMove) {
        board.NextPlayer();
    }
    return board;
}

// Whether colour has four in a row, found by scanning the cell grid (no
// bitboards involved).
inline bool GridHasFour(const Board& board, BoardState colour) {
    constexpr std::array<std::array<std::int32_t, 2>, 4> DIRECTIONS{{{0, 1}, {1, 0}, {1, 1}, {1, -1}}};
    for (std::int32_t row = 0; row < 6; ++row) {
        for (std::int32_t col = 0; col < 7; ++col) {
            for (const auto& [dRow, dCol] : DIRECTIONS) {
                bool four = true;
                for (std::int32_t i = 0; i < 4 && four; ++i) {
                    const std::int32_t r = row + i * dRow;
                    const std::int32_t c = col + i * dCol;
                    four = r >= 0 && r < 6 && c >= 0 && c < 7 && board.GetTile(r, c) == colour;
                }
                if (four) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Field-by-field comparison, so that a failure names what differs.
inline void ExpectSameBoard(const Board& actual, const Board& expected) {
    EXPECT_EQ(actual.Width, expected.Width);
    EXPECT_EQ(actual.Height, expected.Height);
    EXPECT_EQ(actual.GetNumRed(), expected.GetNumRed());
    EXPECT_EQ(actual.GetNumBlack(), expected.GetNumBlack());
    for (std::int32_t col = 0; col < 7; ++col) {
        EXPECT_EQ(actual.GetTilesPerColumn(col), expected.GetTilesPerColumn(col)) << "column " << col;
        for (std::int32_t row = 0; row < 6; ++row) {
            EXPECT_EQ(actual.GetTile(row, col), expected.GetTile(row, col)) << "row " << row << " column " << col;
        }
    }
    EXPECT_EQ(actual.CurrentPlayer, expected.CurrentPlayer);
    EXPECT_EQ(actual.CurrentOpponent, expected.CurrentOpponent);
    EXPECT_EQ(actual.Winner, expected.Winner);
    EXPECT_EQ(actual.isGameOver, expected.isGameOver);
    EXPECT_TRUE(actual == expected);
}

// Positions shared by several tests. In each, columns 0 to 5 are full and
// nobody has four in a row.

// Column 6 holds three black pieces; black to move can only play column 6,
// which makes four.
inline constexpr Picture BLACK_COMPLETES_COLUMN{
    "RBRBRB.",
    "BBRBRB.",
    "BRBRBR.",
    "BRBRBRB",
    "RBRBRBB",
    "RBRBRBB",
};

// Column 6 has three free cells; black's forced reply blocks nothing and red
// then makes four in row 4 (columns 3 to 6), leaving one cell free.
inline constexpr Picture RED_WINS_SECOND{
    "RBRBRB.",
    "RBBRRR.",
    "BRBRBR.",
    "BRBRBRR",
    "RBRBRBR",
    "RBRBRBR",
};

// One free cell; black's piece there fills the board and makes four in
// row 5 (columns 3 to 6).
inline constexpr Picture LAST_PIECE_MAKES_FOUR{
    "RBRBBB.",
    "RBRBRBB",
    "BRBRBRB",
    "BRBRBRB",
    "RBRBRBR",
    "RBRBRBR",
};

// One free cell; black's piece there fills the board without any four.
inline constexpr Picture LAST_PIECE_PLAIN{
    "RBRBRB.",
    "BBRBRBR",
    "BRBRBRR",
    "BRBRBRB",
    "RBRBRBR",
    "BBRBRBR",
};

}  // namespace sobremesa::connect4::testing
