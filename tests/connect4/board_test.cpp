/*
 * Plays moves on the Connect Four board and compares its grid, column counts, bitboards and result
 * with expected values or with an independent scan of the grid. Positions come from Play, which
 * drops pieces in alternating turns, or from FromPicture, which reads a drawing. In a colour's
 * bitboard, cell (row, column) is bit column * 7 + row, with row 0 at the bottom and the seventh
 * bit of each column left empty as a guard. The result is judged for the side that has just moved,
 * so the tests ask for it right after a move.
 */
#include "connect4/board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "board_pictures.hpp"
#include "connect4/random.hpp"

namespace sobremesa::connect4 {
namespace {

using testing::BLACK_COMPLETES_COLUMN;
using testing::ExpectSameBoard;
using testing::FromPicture;
using testing::GridHasFour;
using testing::LAST_PIECE_MAKES_FOUR;
using testing::LAST_PIECE_PLAIN;
using testing::Picture;

// Drops the pieces in turn, red first. An illegal column is reported with EXPECT because the
// ASSERT macros need a function that returns void. Such a move is then ignored and keeps the turn,
// so the moves after it would be played by the wrong colours.
Board Play(const std::vector<std::int32_t>& moves) {
    Board board(7, 6);
    for (const std::int32_t col : moves) {
        EXPECT_TRUE(board.CheckMove(col)) << "column " << col;
        board.MakeMove(col);
    }
    return board;
}

TEST(Board, NewBoardIsEmptyWithRedToMove) {
    const Board board(7, 6);
    EXPECT_EQ(board.GetPossibleMoves(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(board.CurrentPlayer, BoardState::RED);
    EXPECT_EQ(board.CurrentOpponent, BoardState::BLACK);
    EXPECT_EQ(board.CheckWinState(), std::nullopt);
    EXPECT_EQ(board.Winner, std::nullopt);
    EXPECT_FALSE(board.isGameOver);
    EXPECT_EQ(board.GetNumRed(), 0);
    EXPECT_EQ(board.GetNumBlack(), 0);
    for (std::int32_t row = 0; row < 6; ++row) {
        for (std::int32_t col = 0; col < 7; ++col) {
            EXPECT_EQ(board.GetTile(row, col), BoardState::EMPTY);
        }
    }
}

TEST(Board, MakeMoveDropsToTheLowestFreeCellAndPassesTheTurn) {
    Board board(7, 6);
    board.MakeMove(3);
    board.MakeMove(3);
    board.MakeMove(0);
    EXPECT_EQ(board.GetTile(0, 3), BoardState::RED);
    EXPECT_EQ(board.GetTile(1, 3), BoardState::BLACK);
    EXPECT_EQ(board.GetTile(0, 0), BoardState::RED);
    EXPECT_EQ(board.GetTilesPerColumn(3), 2);
    // Red holds cells (0,3) and (0,0), which are bits 21 and 0; black's piece on top of the first
    // red one is bit 22.
    EXPECT_EQ(board.GetNumRed(), (std::int64_t{1} << (3 * 7)) | 1);
    EXPECT_EQ(board.GetNumBlack(), std::int64_t{1} << (3 * 7 + 1));
    EXPECT_EQ(board.CurrentPlayer, BoardState::BLACK);
    EXPECT_EQ(board.CurrentOpponent, BoardState::RED);
}

class IllegalDrop : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(IllegalDrop, ChangesNothingAndKeepsTheTurn) {
    // Column 2 is full.
    const Board before = Play({2, 2, 2, 2, 2, 2, 4});
    Board board = before;
    EXPECT_FALSE(board.CheckMove(GetParam()));
    board.MakeMove(GetParam());
    ExpectSameBoard(board, before);
}

// Column 2 is refused for being full, the others for being out of range. The two extremes would
// overflow in a product such as column * 7, so the range has to be checked before the column is
// used.
INSTANTIATE_TEST_SUITE_P(Columns, IllegalDrop, ::testing::Values(2, 7, -1, 100, INT_MIN, INT_MAX));

TEST(Board, FullColumnLeavesTheOthersLegal) {
    const Board board = Play({2, 2, 2, 2, 2, 2});
    EXPECT_EQ(board.GetPossibleMoves(), (std::vector<std::int32_t>{0, 1, 3, 4, 5, 6}));
    MoveList moves;
    EXPECT_EQ(board.GetPossibleMoves(moves), 6);
    EXPECT_EQ(std::vector<std::int32_t>(moves.begin(), moves.end()), board.GetPossibleMoves());
}

struct WinCase {
    std::string name;
    std::vector<std::int32_t> moves;  // the last one completes the four
    WinState result;
    std::int32_t reply;  // a further move of the other side that makes no four
    friend void PrintTo(const WinCase& c, std::ostream* os) { *os << c.name; }
};

class Wins : public ::testing::TestWithParam<WinCase> {};

// After the other side's reply the four is still on the board, yet CheckWinState reports nothing,
// because it looks only at the last mover. A caller must therefore ask after each move or miss the
// win.
TEST_P(Wins, OnlyTheSideThatMovedLastIsExamined) {
    const WinCase& c = GetParam();
    Board board(7, 6);
    for (std::size_t i = 0; i + 1 < c.moves.size(); ++i) {
        board.MakeMove(c.moves[i]);
        ASSERT_EQ(board.CheckWinState(), std::nullopt) << "after move " << i;
    }
    board.MakeMove(c.moves.back());
    EXPECT_EQ(board.CheckWinState(), c.result);

    board.MakeMove(c.reply);
    EXPECT_EQ(board.CheckWinState(), std::nullopt);
}

// In the rising case red ends on (0,0), (1,1), (2,2) and (3,3), which are bits 0, 8, 16 and 24. In
// the falling case black ends on (3,3), (2,4), (1,5) and (0,6), which are bits 24, 30, 36 and 42.
INSTANTIATE_TEST_SUITE_P(
    Lines, Wins,
    ::testing::Values(WinCase{"RedRow", {0, 6, 1, 6, 2, 6, 3}, WinState::REDWIN, 5},
                      WinCase{"BlackColumn", {0, 1, 2, 1, 0, 1, 2, 1}, WinState::BLACKWIN, 6},
                      WinCase{"RedRisingDiagonal", {0, 1, 1, 2, 2, 3, 2, 3, 3, 6, 3}, WinState::REDWIN, 5},
                      WinCase{"BlackFallingDiagonal", {0, 6, 5, 5, 4, 4, 3, 4, 3, 3, 0, 3}, WinState::BLACKWIN, 1}),
    testing::CaseName());

// Red's cells are bits 3, 4, 5 and 7. Bit 6, the guard of column 0, stays clear and keeps them
// from being four consecutive bits. With only six bits to a column they would be bits 3 to 6 and
// look like a column of four.
TEST(Board, GuardBitBreaksARunFromTheTopOfOneColumnIntoTheNext) {
    // Red ends with rows 3 to 5 of column 0 and row 0 of column 1.
    const Board board = Play({1, 0, 6, 0, 6, 0, 0, 5, 0, 5, 0});
    ASSERT_EQ(board.GetTile(3, 0), BoardState::RED);
    ASSERT_EQ(board.GetTile(4, 0), BoardState::RED);
    ASSERT_EQ(board.GetTile(5, 0), BoardState::RED);
    ASSERT_EQ(board.GetTile(0, 1), BoardState::RED);
    EXPECT_EQ(board.CheckWinState(), std::nullopt);
    EXPECT_FALSE(Board::HasFour(board.GetNumRed()));
}

struct BitsCase {
    std::string name;
    std::vector<std::array<std::int32_t, 2>> cells;  // (row, column)
    bool four;
    friend void PrintTo(const BitsCase& c, std::ostream* os) { *os << c.name; }
};

class FourInARow : public ::testing::TestWithParam<BitsCase> {};

TEST_P(FourInARow, OnTheBitboard) {
    std::int64_t bits = 0;
    for (const auto& [row, col] : GetParam().cells) {
        // The shifted one must be 64 bits wide, since the highest cell, row 5 of column 6, is bit
        // 47.
        bits |= std::int64_t{1} << (col * 7 + row);
    }
    EXPECT_EQ(Board::HasFour(bits), GetParam().four);
}

// Neighbouring cells of a line lie a fixed number of bits apart: 1 in a column, 7 in a row, 8 on a
// rising and 6 on a falling diagonal. The Falling case is bits 5, 11, 17 and 23.
// TwoTopsIntoTwoBottoms is bits 18, 19, 21 and 22, kept apart by the guard at bit 20.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FourInARow,
    ::testing::Values(BitsCase{"Row", {{0, 3}, {0, 4}, {0, 5}, {0, 6}}, true},
                      BitsCase{"Column", {{2, 6}, {3, 6}, {4, 6}, {5, 6}}, true},
                      BitsCase{"Rising", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, true},
                      BitsCase{"Falling", {{5, 0}, {4, 1}, {3, 2}, {2, 3}}, true},
                      BitsCase{"ColumnTopIntoNextBottom", {{3, 0}, {4, 0}, {5, 0}, {0, 1}}, false},
                      BitsCase{"TwoTopsIntoTwoBottoms", {{4, 2}, {5, 2}, {0, 3}, {1, 3}}, false},
                      BitsCase{"RowWithGap", {{0, 0}, {0, 1}, {0, 3}, {0, 4}}, false},
                      BitsCase{"Bent", {{0, 0}, {0, 1}, {0, 2}, {1, 3}}, false},
                      BitsCase{"RisingWithGap", {{0, 0}, {1, 1}, {3, 3}, {4, 4}}, false}),
    testing::CaseName());

struct FullCase {
    std::string name;
    Picture picture;
    bool lastMakesFour;
    friend void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }
};

class FullBoard : public ::testing::TestWithParam<FullCase> {};

// A full board is a tie even when its last piece completes a four, so fullness has to take
// precedence over the win.
TEST_P(FullBoard, IsATieWhetherOrNotTheLastPieceMadeFour) {
    Board board = FromPicture(GetParam().picture, BoardState::BLACK);
    ASSERT_EQ(board.CheckWinState(), std::nullopt);
    board.MakeMove(6);
    // The grid scan confirms that the picture is of the intended kind without relying on HasFour
    // or CheckWinState.
    ASSERT_EQ(GridHasFour(board, BoardState::BLACK), GetParam().lastMakesFour);
    EXPECT_EQ(board.CheckWinState(), WinState::TIE);
    EXPECT_TRUE(board.GetPossibleMoves().empty());
    EXPECT_TRUE(board.CheckForWinner());
    EXPECT_EQ(board.Winner, WinState::TIE);
}

INSTANTIATE_TEST_SUITE_P(Fills, FullBoard,
                         ::testing::Values(FullCase{"LastMakesFour", LAST_PIECE_MAKES_FOUR, true},
                                           FullCase{"LastPlain", LAST_PIECE_PLAIN, false}),
                         testing::CaseName());

// Plays seeded random games to the end; after every move the grid, the
// counts, the bitboards and the result agree with one another and with a
// scan of the grid, and making then taking back any legal move restores
// every field.
TEST(Board, RandomGamesKeepEveryInvariant) {
    // The guard bit of every column, and every bit above the last column.
    std::uint64_t unused = ~std::uint64_t{0} << 49;
    for (std::int32_t col = 0; col < 7; ++col) {
        unused |= std::uint64_t{1} << (col * 7 + 6);
    }
    const auto UNUSED_BITS = static_cast<std::int64_t>(unused);
    Random random(20240611);
    std::int32_t ties = 0;
    for (std::int32_t game = 0; game < 300; ++game) {
        Board board(7, 6);
        std::int32_t pieces = 0;
        while (true) {
            // Each legal move is tried on a copy, so the game goes on from an untouched board.
            // Unmove has to give back the turn as well as the cell, the column count and the bit.
            for (const std::int32_t col : board.GetPossibleMoves()) {
                Board trial = board;
                trial.MakeMove(col);
                trial.Unmove(col);
                ExpectSameBoard(trial, board);
            }
            const std::vector<std::int32_t> moves = board.GetPossibleMoves();
            ASSERT_FALSE(moves.empty());
            const BoardState mover = board.CurrentPlayer;
            // The size is passed as the upper bound, so Range must exclude it for the draw to be a
            // valid index.
            board.MakeMove(moves[static_cast<std::size_t>(random.Range(0, static_cast<std::int32_t>(moves.size())))]);
            ++pieces;

            ASSERT_EQ((board.GetNumRed() | board.GetNumBlack()) & UNUSED_BITS, 0);
            ASSERT_EQ(board.GetNumRed() & board.GetNumBlack(), 0);
            ASSERT_EQ(board.CurrentOpponent, mover);
            ASSERT_NE(board.CurrentPlayer, board.CurrentOpponent);
            std::vector<std::int32_t> open;
            for (std::int32_t col = 0; col < 7; ++col) {
                const std::int32_t count = board.GetTilesPerColumn(col);
                if (count < 6) {
                    open.push_back(col);
                }
                for (std::int32_t row = 0; row < 6; ++row) {
                    const BoardState tile = board.GetTile(row, col);
                    // Pieces fill a column from the bottom without holes: with a count of 2, rows
                    // 0 and 1 are taken and rows 2 to 5 are empty.
                    ASSERT_EQ(tile != BoardState::EMPTY, row < count);
                    const std::int64_t bit = std::int64_t{1} << (col * 7 + row);
                    ASSERT_EQ((board.GetNumRed() & bit) != 0, tile == BoardState::RED);
                    ASSERT_EQ((board.GetNumBlack() & bit) != 0, tile == BoardState::BLACK);
                }
            }
            ASSERT_EQ(board.GetPossibleMoves(), open);

            std::optional<WinState> expected;
            // Fullness comes first, to match the rule that 42 pieces are a tie whatever the last
            // one made. Otherwise only the mover needs scanning, because the game stops at the
            // first four and the other side cannot have one.
            if (pieces == 42) {
                expected = WinState::TIE;
            } else if (GridHasFour(board, mover)) {
                expected = mover == BoardState::RED ? WinState::REDWIN : WinState::BLACKWIN;
            }
            ASSERT_EQ(board.CheckWinState(), expected) << "game " << game << " piece " << pieces;
            if (expected.has_value()) {
                ties += *expected == WinState::TIE ? 1 : 0;
                break;
            }
        }
    }
    EXPECT_GT(ties, 0) << "no random game filled the board; the seed no longer covers the draw";
}

// Neither a further move nor its undo touches Winner and isGameOver once CheckForWinner has set
// them. Code that takes back a move must not expect the result to be cleared with it.
TEST(Board, MakeAndUnmoveLeaveARecordedResultAlone) {
    Board board = Play({0, 6, 1, 6, 2, 6, 3});
    ASSERT_TRUE(board.CheckForWinner());
    const Board decided = board;
    board.MakeMove(5);
    EXPECT_EQ(board.Winner, WinState::REDWIN);
    EXPECT_TRUE(board.isGameOver);
    board.Unmove(5);
    ExpectSameBoard(board, decided);
}

TEST(Board, UnmoveOfAColumnWithNothingToTakeBackIsIgnored) {
    const Board before = Play({3, 4});
    // Columns 0 and 6 are empty and the rest lie outside the board. Ignoring the call includes
    // keeping the turn, or the wrong side would move next.
    for (const std::int32_t col : {0, 6, -1, 7, INT_MIN}) {
        Board board = before;
        board.Unmove(col);
        ExpectSameBoard(board, before);
    }
}

TEST(Board, MovesOnACopyLeaveTheOriginalUnchanged) {
    Board original = FromPicture(BLACK_COMPLETES_COLUMN, BoardState::RED);
    Board copy = original.Copy();
    copy.MakeMove(6);
    copy.MakeMove(6);
    copy.NextPlayer();
    copy.CheckForWinner();
    // The expected board is built afresh from the picture, because a saved copy could share the
    // very state whose sharing is being tested.
    ExpectSameBoard(original, FromPicture(BLACK_COMPLETES_COLUMN, BoardState::RED));
    EXPECT_EQ(copy.GetTilesPerColumn(6), 5);
}

TEST(Board, CheckForWinnerRecordsOnlyADecidedResult) {
    Board board = Play({0, 6, 1, 6, 2, 6});
    board.isGameOver = true;  // left as it was while undecided
    EXPECT_FALSE(board.CheckForWinner());
    EXPECT_EQ(board.Winner, std::nullopt);
    EXPECT_TRUE(board.isGameOver);

    // Cleared so that the last expectation shows the flag being set by CheckForWinner and not left
    // over from above.
    board.isGameOver = false;
    board.MakeMove(3);
    EXPECT_TRUE(board.CheckForWinner());
    EXPECT_EQ(board.Winner, WinState::REDWIN);
    EXPECT_TRUE(board.isGameOver);
}

struct LineCase {
    std::string name;
    Picture picture;
    std::vector<std::array<std::int32_t, 2>> inLine;  // (row, column) of the cells in a four
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class Adyacentes : public ::testing::TestWithParam<LineCase> {};

// GetAdyacentes gives 4 for a cell that is part of a four and 0 for any other, whether empty,
// isolated or in a shorter run. In a run of five the cells still give 4, not 5.
TEST_P(Adyacentes, MarksExactlyTheCellsOfAFour) {
    const Board board = FromPicture(GetParam().picture, BoardState::RED);
    const auto& inLine = GetParam().inLine;
    for (std::int32_t row = 0; row < 6; ++row) {
        for (std::int32_t col = 0; col < 7; ++col) {
            const bool expected = std::find(inLine.begin(), inLine.end(), std::array{row, col}) != inLine.end();
            EXPECT_EQ(board.GetAdyacentes(row, col), expected ? 4 : 0) << "row " << row << " column " << col;
        }
    }
}

// The last string of a picture is row 0. In the first case its columns 2 to 5 are marked, while
// the red piece in column 0 is not, because column 1 is empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, Adyacentes,
    ::testing::Values(
        // A red piece beyond an empty cell and a black one at the far end.
        LineCase{"RowWithSeparatedPiece",
                 {".......", ".......", ".......", ".......", "..BBB..", "R.RRRRB"},
                 {{0, 2}, {0, 3}, {0, 4}, {0, 5}}},
        LineCase{"RowOfFive",
                 {".......", ".......", ".......", ".......", "BBB.B..", "RRRRRB."},
                 {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}},
        LineCase{"ColumnUnderAnOpponent",
                 {".......", "R......", "B......", "B......", "BR.....", "BR....."},
                 {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        // The red piece at the top of the diagonal is cut off by a black one.
        LineCase{"RisingPastAnOpponent",
                 {".....R.", "....BB.", "...RBR.", "..RBRR.", ".RRBRB.", "RBRBRB."},
                 {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"Falling",
                 {".......", "R......", "B......", "RB.....", "RRB....", "RRBBB.."},
                 {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        LineCase{"NoFour", {".......", ".......", ".......", "R......", "RB.....", "RBBB.R."}, {}}),
    testing::CaseName());

TEST(Board, CellQueriesOutsideTheBoardAreEmpty) {
    const Board board = FromPicture(LAST_PIECE_PLAIN, BoardState::BLACK);
    for (const auto& [row, col] : std::vector<std::array<std::int32_t, 2>>{
             {-1, 0}, {6, 0}, {0, -1}, {0, 7}, {INT_MIN, 3}, {3, INT_MAX}}) {
        EXPECT_EQ(board.GetTile(row, col), BoardState::EMPTY);
        EXPECT_EQ(board.GetAdyacentes(row, col), 0);
        // The count depends on the column alone: columns 0 and 3 are full and give 6 although the
        // row asked for is outside, while -1, 7 and INT_MAX give 0.
        EXPECT_EQ(board.GetTilesPerColumn(col), col >= 0 && col < 7 ? 6 : 0);
    }
}

struct GeometryCase {
    std::string name;
    std::int32_t width;
    std::int32_t height;
    std::int32_t usedWidth;
    std::int32_t usedHeight;
    friend void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }
};

class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, FillsToATieWithinTheBitboardLayout) {
    const GeometryCase& c = GetParam();
    Board board(c.width, c.height);
    EXPECT_EQ(board.Width, c.usedWidth);
    EXPECT_EQ(board.Height, c.usedHeight);
    EXPECT_FALSE(board.CheckMove(c.usedWidth));
    // With no columns this is 0, so the loop is skipped and the empty board must already count as
    // a tie.
    const std::int32_t cells = c.usedWidth * c.usedHeight;
    std::int32_t pieces = 0;
    while (pieces < cells) {
        ASSERT_EQ(board.CheckWinState(), std::nullopt) << "after " << pieces << " pieces";
        // The first column that does not make four, so that only filling the
        // board can end the game.
        const std::vector<std::int32_t> moves = board.GetPossibleMoves();
        ASSERT_FALSE(moves.empty());
        // Used when each legal column would make four. Unless that piece fills the board, the
        // undecided check at the top of the next pass then fails.
        std::int32_t chosen = moves.front();
        for (const std::int32_t col : moves) {
            Board trial = board;
            trial.MakeMove(col);
            // MakeMove has already passed the turn, so the mover is now CurrentOpponent.
            if (!Board::HasFour(trial.CurrentOpponent == BoardState::RED ? trial.GetNumRed() : trial.GetNumBlack())) {
                chosen = col;
                break;
            }
        }
        board.MakeMove(chosen);
        ++pieces;
    }
    EXPECT_EQ(board.CheckWinState(), WinState::TIE);
    EXPECT_TRUE(board.GetPossibleMoves().empty());
}

// Sizes are clamped to what the bitboard holds: 12 by 9 becomes 7 by 6, and a width of -5 becomes
// 0.
INSTANTIATE_TEST_SUITE_P(Sizes, Geometry,
                         ::testing::Values(GeometryCase{"Standard", 7, 6, 7, 6},
                                           GeometryCase{"TooLarge", 12, 9, 7, 6},
                                           GeometryCase{"Small", 4, 3, 4, 3},
                                           GeometryCase{"NoColumns", 0, 6, 0, 6},
                                           GeometryCase{"NegativeWidth", -5, 6, 0, 6}),
                         testing::CaseName());

}  // namespace
}  // namespace sobremesa::connect4
