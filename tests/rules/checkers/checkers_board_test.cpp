/*
 * Exercises the stateful board: construction, opening setup, moves with crowning, removal, saving
 * and loading, and its pass-through to the move rules. The position lives in the grid tabletop,
 * while tablero is a flat copy that the changing calls bring up to date. Several tests therefore
 * assign tabletop directly, make one call and compare tablero with a fresh flattening. A board
 * built with a callback reports text lines, which the tests collect and count to tell silent calls
 * from reported ones.
 */
#include "rules/checkers/checkers_board.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_boards.hpp"

namespace sobremesa::checkers {
namespace {

using support::operator<<;

using support::BoardWith;
using support::Placed;
using support::King;
using support::Man;
using support::ToVector;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Appends the rows one after another, so a cell's index is row * 10 + column: grid cell [4][4]
// becomes entry 44, the same number the squares use.
std::vector<Cell> RowMajor(const Tabletop& tabletop) {
    std::vector<Cell> cells;
    for (const auto& row : tabletop) {
        cells.insert(cells.end(), row.begin(), row.end());
    }
    return cells;
}

bool Listed(const std::vector<int32_t>& list, int32_t p) { return std::find(list.begin(), list.end(), p) != list.end(); }

// The cells start with valid false even on dark squares, so a new board is not yet an empty
// playing board. The flat copy and both saved lists hold nothing until a call fills them.
TEST(CheckersBoard, ConstructionLeavesEveryCellZero) {
    const CheckersBoard board;
    for (const Cell& cell : RowMajor(board.tabletop)) {
        EXPECT_EQ(cell, (Cell{0, false, false}));
    }
    EXPECT_THAT(board.tablero, IsEmpty());
    EXPECT_THAT(board.save, IsEmpty());
    EXPECT_THAT(board.kings, IsEmpty());
}

// Dark squares are those whose row and column add up to an even number, such as 13 (1 + 3). Rows 0
// to 3 hold player 1, rows 6 to 9 player 2.
TEST(CheckersBoard, InitSetsTheOpeningPosition) {
    const std::vector<int32_t> playerOne = {0,  2,  4,  6,  8,  11, 13, 15, 17, 19,
                                            20, 22, 24, 26, 28, 31, 33, 35, 37, 39};
    const std::vector<int32_t> playerTwo = {60, 62, 64, 66, 68, 71, 73, 75, 77, 79,
                                            80, 82, 84, 86, 88, 91, 93, 95, 97, 99};
    // The two middle rows, 4 and 5, are playable but unoccupied: player 0 with valid true. Light
    // squares use player -1 instead, so the two kinds of empty cell stay distinct.
    const std::vector<int32_t> emptyDark = {40, 42, 44, 46, 48, 51, 53, 55, 57, 59};
    CheckersBoard board;
    board.Init();
    for (int32_t p = 0; p < SQUARES; ++p) {
        const Cell cell = board.GetCelda(p);
        SCOPED_TRACE("square " + std::to_string(p));
        EXPECT_FALSE(cell.king);
        if (Listed(playerOne, p)) {
            EXPECT_EQ(cell, (Cell{1, true, false}));
        } else if (Listed(playerTwo, p)) {
            EXPECT_EQ(cell, (Cell{2, true, false}));
        } else if (Listed(emptyDark, p)) {
            EXPECT_EQ(cell, (Cell{0, true, false}));
        } else {
            EXPECT_EQ(cell, (Cell{-1, false, false}));
        }
    }
    // Two light squares from an even row and two from an odd row, because the pattern shifts by
    // one column from row to row.
    for (const int32_t light : {1, 3, 10, 12}) {
        EXPECT_EQ(board.GetCelda(light).player, -1);
        EXPECT_FALSE(board.GetCelda(light).valid);
    }
    EXPECT_EQ(board.tablero, RowMajor(board.tabletop));
    EXPECT_EQ(board.tabletop, OpeningTabletop());
}

// One piece and one direct move. The destination need not be legal for the piece: a player 1 man
// goes backwards from 13 to 4 in one case, since Move applies what it is told.
struct PromotionCase {
    const char* name;
    Placed piece;
    int32_t to;
    bool kingAfter;
};

class MovePromotion : public ::testing::TestWithParam<PromotionCase> {};

// The crowning row depends on the owner: row 9 for player 1, row 0 for player 2. So 84 to 95
// crowns a man of player 1 but leaves one of player 2 a man.
TEST_P(MovePromotion, CrownsExactlyOnTheFarRow) {
    const PromotionCase& c = GetParam();
    CheckersBoard board;
    board.tabletop = BoardWith({c.piece});
    board.Move(c.piece.square, c.to);
    EXPECT_EQ(board.GetCelda(c.to), (Cell{c.piece.player, true, c.kingAfter}));
    EXPECT_EQ(board.GetCelda(c.piece.square), (Cell{0, true, false}));
    // The grid was assigned directly, which left tablero empty, so a match over 100 cells needs
    // Move to rebuild the whole copy and not just the two squares it touched.
    EXPECT_EQ(board.tablero, RowMajor(board.tabletop));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovePromotion,
    ::testing::Values(PromotionCase{"PlayerOneManOnRowEightStaysAMan", Man(73, 1), 84, false},
                      PromotionCase{"PlayerOneManOnRowNineIsCrowned", Man(84, 1), 95, true},
                      PromotionCase{"PlayerTwoManOnRowZeroIsCrowned", Man(13, 2), 4, true},
                      PromotionCase{"PlayerOneManOnRowZeroStaysAMan", Man(13, 1), 4, false},
                      PromotionCase{"PlayerTwoManOnRowNineStaysAMan", Man(84, 2), 95, false},
                      PromotionCase{"PlayerOneKingStaysAKingOnRowZero", King(13, 1), 4, true},
                      PromotionCase{"PlayerTwoKingStaysAKingMidBoard", King(84, 2), 40, true},
                      PromotionCase{"PlayerOneKingStaysAKingOnRowNine", King(84, 1), 95, true}),
    support::CaseName{});

// The crown has to travel with the piece and leave nothing behind: 84 is an ordinary empty square
// after the second move.
TEST(CheckersBoard, CrownsOnTheFarRowAfterTwoMoves) {
    CheckersBoard board;
    board.tabletop = BoardWith({Man(73, 1)});
    board.Move(73, 84);
    EXPECT_FALSE(board.IsKing(84));
    board.Move(84, 95);
    EXPECT_TRUE(board.IsKing(95));
    EXPECT_FALSE(board.IsKing(84));
}

// With equal squares, writing the target and then clearing the origin would erase the piece. The
// king also has to keep its crown.
TEST(CheckersBoard, MoveOntoItsOwnSquareKeepsThePiece) {
    CheckersBoard board;
    board.tabletop = BoardWith({King(44, 2), Man(31, 1)});
    board.Move(44, 44);
    board.Move(31, 31);
    EXPECT_EQ(board.GetCelda(44), (Cell{2, true, true}));
    EXPECT_EQ(board.GetCelda(31), (Cell{1, true, false}));
}

TEST(CheckersBoard, RemoveFichaClearsPieceAndKingAndKeepsValid) {
    std::vector<std::string> lines;
    // The callback receives a view that does not own its text, so each line is copied into a
    // string. The vector is declared before the board because the lambda refers to it.
    CheckersBoard board([&](std::string_view line) { lines.emplace_back(line); });
    board.tabletop = BoardWith({King(44, 2), Man(46, 1)});
    board.RemoveFicha(44, true);
    EXPECT_EQ(board.GetCelda(44), (Cell{0, true, false}));
    EXPECT_EQ(board.tablero, RowMajor(board.tabletop));
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_THAT(lines[0], HasSubstr("44"));
    // The second argument decides whether the removal is reported. With false the square is
    // cleared just the same, but the line count stays at 1.
    board.RemoveFicha(46, false);
    EXPECT_EQ(board.GetCelda(46), (Cell{0, true, false}));
    EXPECT_EQ(lines.size(), 1U);
}

struct HasPionCase {
    const char* name;
    std::vector<Placed> pieces;
    int32_t player;
    bool expected;
};

class HasPion : public ::testing::TestWithParam<HasPionCase> {};

// Only uncrowned pieces of the player asked about count. With kings on 44 and 0 and an opposing
// man on 66, the answer for player 1 is false.
TEST_P(HasPion, IsTrueOnlyWithAMan) {
    const HasPionCase& c = GetParam();
    CheckersBoard board;
    board.tabletop = EmptyTabletop();
    for (const Placed& p : c.pieces) {
        At(board.tabletop, p.square) = Cell{p.player, true, p.king};
    }
    EXPECT_EQ(board.HasPion(c.player), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HasPion,
    ::testing::Values(HasPionCase{"NoPiecesAtAll", {}, 1, false},
                      HasPionCase{"OnlyKings", {King(44, 1), King(0, 1), Man(66, 2)}, 1, false},
                      HasPionCase{"OnlyTheOpponentHasMen", {Man(44, 2)}, 1, false},
                      HasPionCase{"OneManAmongKings", {King(44, 2), Man(99, 2)}, 2, true},
                      HasPionCase{"AManOfPlayerOne", {Man(11, 1)}, 1, true}),
    support::CaseName{});

// Builds a position with gaps, a sideways move and a crowned piece, none of which the opening has,
// so a load that merely set up the opening would fail. The move 84 to 4 also replaces the player 1
// man standing there.
TEST(CheckersBoard, SaveStateThenLoadReproducesTheGrid) {
    CheckersBoard board;
    board.Init();
    board.Move(31, 40);
    board.Move(62, 51);
    board.RemoveFicha(13, false);
    board.Move(11, 13);
    board.Move(84, 4);  // a player-2 man crowned on row 0
    const Tabletop before = board.tabletop;
    board.SaveState(2);
    ASSERT_EQ(board.save.size(), 100U);
    ASSERT_EQ(board.kings.size(), 100U);
    // Light squares are saved with their -1, so an index into either list is the square number
    // itself.
    EXPECT_EQ(board.save[1], -1);
    EXPECT_EQ(board.save[4], 2);
    EXPECT_TRUE(board.kings[4]);

    // Only the two lists and the load flag are carried over. They hold owners and crowns, so Init
    // has to work out valid again for the grids to match.
    CheckersBoard loaded;
    loaded.save = board.save;
    loaded.kings = board.kings;
    loaded.load = true;
    loaded.Init();
    EXPECT_EQ(loaded.tabletop, before);
    EXPECT_EQ(loaded.tablero, RowMajor(before));
}

// The lists have full length and would give an empty board full of crowns; with load left at its
// default they must have no effect.
TEST(CheckersBoard, InitWithoutLoadIgnoresTheSavedLists) {
    CheckersBoard board;
    board.save.assign(100, 0);
    board.kings.assign(100, true);
    board.Init();
    EXPECT_EQ(board.tabletop, OpeningTabletop());
}

TEST(CheckersBoard, LoadWithShortListsFallsBackToTheOpeningAndSaysSo) {
    std::vector<std::string> lines;
    CheckersBoard board([&](std::string_view line) { lines.emplace_back(line); });
    board.load = true;
    // One entry short of 100 in one list is enough to reject both, and the whole opening is set up
    // instead of a partly loaded grid.
    board.save.assign(99, 2);
    board.kings.assign(100, false);
    board.Init();
    EXPECT_EQ(board.tabletop, OpeningTabletop());
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_THAT(lines[0], HasSubstr("100"));
    EXPECT_EQ(board.save.size(), 99U);  // the lists are left as they were
}

TEST(CheckersBoard, SquaresOutsideTheBoardChangeNothing) {
    std::vector<std::string> lines;
    CheckersBoard board([&](std::string_view line) { lines.emplace_back(line); });
    board.Init();
    const Tabletop before = board.tabletop;
    // Each bad number is refused by two moves, once as origin and once as destination, and by one
    // removal. That gives 3 * 3 = 9 lines; the two queries report nothing.
    for (const int32_t bad : {-1, 100, 12345}) {
        EXPECT_EQ(board.GetCelda(bad), (Cell{-1, false, false}));
        EXPECT_FALSE(board.IsKing(bad));
        board.Move(bad, 44);
        board.Move(31, bad);
        board.RemoveFicha(bad, true);
    }
    EXPECT_EQ(board.tabletop, before);
    EXPECT_EQ(lines.size(), 9U);
}

// Despite the names, GetTablero returns a reference to tabletop, not the flat tablero. A write
// through it is seen at once by IsKing.
TEST(CheckersBoard, GetTableroIsTheLiveGrid) {
    CheckersBoard board;
    board.Init();
    board.GetTablero()[4][4] = Cell{2, true, true};
    EXPECT_TRUE(board.IsKing(44));
    EXPECT_EQ(&board.GetTablero(), &board.tabletop);
}

// The grid argument is a pointer: when it is null or left out, the board's own position is used.
// The piece is passed separately from the grid, so it need not stand on the grid searched.
TEST(CheckersBoard, RulesOverloadsUseTheLiveBoardOrTheGridGiven) {
    CheckersBoard board;
    board.Init();
    const Tabletop other = BoardWith({Man(55, 1), Man(44, 2)});
    EXPECT_THAT(ToVector(board.GetFichasToMove(1)), ElementsAre(31, 33, 35, 37, 39));
    EXPECT_THAT(ToVector(board.GetFichasToMove(1, nullptr)), ElementsAre(31, 33, 35, 37, 39));
    EXPECT_THAT(ToVector(board.GetFichasToMove(1, &other)), ElementsAre(55));
    SquareList addeds;
    EXPECT_EQ(board.EatensCount(At(other, 55), 5, 5, addeds, &other, 0, 0), 1);
    // The same man finds nothing on the opening: around 55, squares 44 and 46 are empty, and 64
    // and 66 have occupied squares behind them.
    EXPECT_EQ(board.EatensCount(At(other, 55), 5, 5, addeds, nullptr, 0, 0), 0);
    // Moves gives the landing square 33, Eatens the captured piece's square 44.
    EXPECT_THAT(ToVector(board.Moves(At(other, 55), 5, 5, addeds, false, &other, 0, 0)), ElementsAre(33));
    EXPECT_THAT(ToVector(board.Eatens(At(other, 55), 5, 5, addeds, true, &other, 0, 0)), ElementsAre(44));
    EXPECT_THAT(ToVector(board.Moves(31, false, board.GetCelda(31), addeds)), ElementsAre(40, 42));
    EXPECT_EQ(board.GetPath(31, 42, &other), 53);
    EXPECT_EQ(board.GetPath(33, 55, &other), -1);
}

}  // namespace
}  // namespace sobremesa::checkers
