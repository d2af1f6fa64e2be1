/*
 * Tests the move choice at two levels: AIPlayer, which picks a column for the side to move, and
 * MinMax, which values an undecided board by playing random games on it within a budget of moves.
 * Values are seen from the side that has just moved: 1 for a win, 0 for a draw, -1 when the reply
 * always wins. A random game can win for that side only on its second move, so playouts reach at
 * most 0.5 and a finished win outranks them. Boards come from pictures or seeded random play, and
 * equal values go to the lowest column.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "board_pictures.hpp"
#include "connect4/ai_player.hpp"
#include "connect4/board.hpp"
#include "connect4/min_max.hpp"
#include "connect4/random.hpp"

namespace sobremesa::connect4 {
namespace {

using testing::BLACK_COMPLETES_COLUMN;
using testing::ExpectSameBoard;
using testing::FromPicture;
using testing::LAST_PIECE_MAKES_FOUR;
using testing::LAST_PIECE_PLAIN;
using testing::Picture;
using testing::RED_WINS_SECOND;

// One position with the column the player must choose; the suites below use it both for winning
// moves and for boards with a single legal move.
struct ChoiceCase {
    std::string name;
    Picture picture;
    BoardState toMove;
    std::int32_t expected;
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class ImmediateWin : public ::testing::TestWithParam<ChoiceCase> {};

// Whatever the playouts give the other columns, at any budget and seed.
TEST_P(ImmediateWin, TheLowestWinningColumnIsChosen) {
    const ChoiceCase& c = GetParam();
    // With a budget of 1 the playouts say almost nothing, so passing there shows that the win
    // itself decides the choice.
    for (const std::int32_t strength : {1, 7, 3000}) {
        for (const std::uint64_t seed : {1u, 2u, 3u}) {
            // Rebuilt for each run, so that no run depends on what an earlier search did to the
            // board.
            Board board = FromPicture(c.picture, c.toMove);
            ASSERT_EQ(board.CheckWinState(), std::nullopt);
            Random random(seed);
            AIPlayer ai(strength);
            EXPECT_EQ(ai.TakeTurn(board, random), c.expected) << "strength " << strength << " seed " << seed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, ImmediateWin,
    ::testing::Values(
        ChoiceCase{"RowEnd", {".......", ".......", ".......", ".......", "B......", "RRR.BB."}, BoardState::RED, 3},
        ChoiceCase{"ColumnTop",
                   {".......", ".......", ".......", "....R..", "....R..", "BB..RB."},
                   BoardState::RED,
                   4},
        // Black wins in column 2 or column 6; 2 is the lower.
        ChoiceCase{"TwoWinsLowerFirst",
                   {".......", ".......", ".......", ".......", "...RR..", "R..BBB."},
                   BoardState::BLACK,
                   2},
        // Column 6 wins; column 0 would only block red's three.
        ChoiceCase{"WinBeatsBlock",
                   {".......", ".......", ".......", "R.....B", "R.....B", "R.BR.RB"},
                   BoardState::BLACK,
                   6}),
    testing::CaseName());

TEST(AIPlayer, FullBoardHasNoColumn) {
    Board board = FromPicture(LAST_PIECE_PLAIN, BoardState::BLACK);
    // Column 6 is the only open one in this picture and has one free cell, so this move fills the
    // board.
    board.MakeMove(6);
    Random random(5);
    AIPlayer ai(100);
    EXPECT_EQ(ai.TakeTurn(board, random), -1);
}

class OnlyColumn : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(OnlyColumn, IsChosenWhateverItsValue) {
    const ChoiceCase& c = GetParam();
    Board board = FromPicture(c.picture, c.toMove);
    // Guards the premise of the suite: if a picture left a second column open, the expected choice
    // would no longer be forced.
    ASSERT_EQ(board.GetPossibleMoves(), std::vector<std::int32_t>{c.expected});
    Random random(11);
    AIPlayer ai(500);
    EXPECT_EQ(ai.TakeTurn(board, random), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, OnlyColumn,
    ::testing::Values(
        // Black's only column lets red win next: worth -1.
        ChoiceCase{"Losing", RED_WINS_SECOND, BoardState::BLACK, 6},
        ChoiceCase{"Filling", LAST_PIECE_PLAIN, BoardState::BLACK, 6},
        ChoiceCase{"Blocking", BLACK_COMPLETES_COLUMN, BoardState::RED, 6}),
    testing::CaseName());

// Compares the board before and after a search, from the empty board up to 28 plies of random play
// in steps of four.
TEST(AIPlayer, LeavesTheBoardItSearchedAsItWas) {
    Random moves(77);
    for (std::int32_t game = 0; game < 8; ++game) {
        Board board(7, 6);
        for (std::int32_t ply = 0; ply < game * 4; ++ply) {
            const std::vector<std::int32_t> legal = board.GetPossibleMoves();
            // The upper end of Range is exclusive, so the index stays below legal.size(); at most
            // 28 of the 42 cells get filled, so there is a legal column to pick.
            board.MakeMove(legal[static_cast<std::size_t>(moves.Range(0, static_cast<std::int32_t>(legal.size())))]);
            // A game won early stops here and is still searched, so decided boards are covered as
            // well.
            if (board.CheckWinState().has_value()) {
                break;
            }
        }
        // Runs before the copy, so anything it records in the board is on both sides of the
        // comparison.
        board.CheckForWinner();
        const Board before = board;
        Random random(static_cast<std::uint64_t>(game));
        AIPlayer ai(2000);
        ai.TakeTurn(board, random);
        ExpectSameBoard(board, before);
    }
}

TEST(AIPlayer, MoveValuesOfDecidedPositions) {
    Random random(3);
    AIPlayer ai(1000);

    Board won = FromPicture(BLACK_COMPLETES_COLUMN, BoardState::BLACK);
    // FindMoveValue expects the move to be on the board already; its column argument names the
    // column just played.
    won.MakeMove(6);
    EXPECT_EQ(ai.FindMoveValue(won, 6, random), 1.0f);

    // Filling the board is a draw even when the piece makes four.
    Board filled = FromPicture(LAST_PIECE_MAKES_FOUR, BoardState::BLACK);
    filled.MakeMove(6);
    EXPECT_EQ(ai.FindMoveValue(filled, 6, random), 0.0f);
}

// A position with a known playout value. toMove is the side that replies first, while value
// belongs to its opponent, who made the last move; strength is the budget in moves, not in games.
struct PlayoutCase {
    std::string name;
    Picture picture;
    BoardState toMove;
    std::int32_t strength;
    float value;
    friend void PrintTo(const PlayoutCase& c, std::ostream* os) { *os << c.name; }
};

class Playouts : public ::testing::TestWithParam<PlayoutCase> {};

// Positions whose random games are forced, so the value is exact: it counts
// only finished games and divides by the budget of moves.
TEST_P(Playouts, ValueCountsFinishedGamesOverTheBudget) {
    const PlayoutCase& c = GetParam();
    const Board board = FromPicture(c.picture, c.toMove);
    ASSERT_EQ(board.CheckWinState(), std::nullopt);
    MinMax alg;
    alg.SetStrength(c.strength);
    // The games are forced, so two different seeds have to give the same value.
    for (const std::uint64_t seed : {1u, 9u}) {
        Random random(seed);
        EXPECT_FLOAT_EQ(alg.FindDeepValue(board, 6, random), c.value) << "seed " << seed;
    }
}

// The budget counts single moves, and a game it cuts short adds nothing. When red wins on the
// second move, 3 moves hold one finished game and one begun, giving 1/3, and 1001 moves hold 500
// finished games, giving 500/1001. When black wins at once, each of 999 moves is a lost game,
// giving -999/999 = -1.
INSTANTIATE_TEST_SUITE_P(
    Forced, Playouts,
    ::testing::Values(
        // Each random game is black's winning reply: a loss for red.
        PlayoutCase{"LossInOne", BLACK_COMPLETES_COLUMN, BoardState::BLACK, 1, -1.0f},
        PlayoutCase{"LossInOneLargeBudget", BLACK_COMPLETES_COLUMN, BoardState::BLACK, 999, -1.0f},
        // Each random game fills the board.
        PlayoutCase{"DrawByFilling", LAST_PIECE_PLAIN, BoardState::BLACK, 5, 0.0f},
        PlayoutCase{"DrawByFillingWithFour", LAST_PIECE_MAKES_FOUR, BoardState::BLACK, 1, 0.0f},
        // Each random game is black's forced reply, then red's win.
        PlayoutCase{"WinInTwoUnfinished", RED_WINS_SECOND, BoardState::BLACK, 1, 0.0f},
        PlayoutCase{"WinInTwoOnce", RED_WINS_SECOND, BoardState::BLACK, 2, 0.5f},
        PlayoutCase{"WinInTwoOnceAndAHalf", RED_WINS_SECOND, BoardState::BLACK, 3, 1.0f / 3.0f},
        PlayoutCase{"WinInTwoManyTimes", RED_WINS_SECOND, BoardState::BLACK, 1001, 500.0f / 1001.0f}),
    testing::CaseName());

// After a single red piece no reply can finish the game, so the one budgeted move completes
// nothing and the value is 0/1, whatever the seed.
TEST(MinMax, BudgetOfOneIsZeroWhenNoReplyEndsTheGame) {
    const Board board = FromPicture({".......", ".......", ".......", ".......", ".......", "...R..."}, BoardState::BLACK);
    MinMax alg;
    alg.SetStrength(1);
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        Random random(seed);
        EXPECT_EQ(alg.FindDeepValue(board, 3, random), 0.0f);
    }
}

// Tests the upper bound on undecided boards: a win for the side that just moved takes at least two
// moves, the reply and the winning piece. A budget of 40 thus holds at most 20 wins, or 20/40,
// while losses need one move each and may reach -1.
TEST(MinMax, RandomGameValuesNeverExceedAHalf) {
    Random moves(123);
    for (std::int32_t sample = 0; sample < 60; ++sample) {
        Board board(7, 6);
        const std::int32_t plies = moves.Range(1, 30);
        for (std::int32_t ply = 0; ply < plies; ++ply) {
            const std::vector<std::int32_t> legal = board.GetPossibleMoves();
            // The move is tried on a copy and kept only if the game goes on, so board stays
            // undecided, as the bound requires.
            Board next = board;
            next.MakeMove(legal[static_cast<std::size_t>(moves.Range(0, static_cast<std::int32_t>(legal.size())))]);
            if (next.CheckWinState().has_value()) {
                break;
            }
            board = next;
        }
        for (const std::int32_t strength : {1, 2, 3, 40, 400}) {
            MinMax alg(strength);
            // Derived from the two numbers in the failure message, so a failing case can be
            // replayed alone.
            Random random(static_cast<std::uint64_t>(sample * 10 + strength));
            const float value = alg.FindDeepValue(board, 0, random);
            EXPECT_LE(value, 0.5f) << "sample " << sample << " strength " << strength;
            EXPECT_GE(value, -1.0f);
        }
    }
}

TEST(AIPlayer, BlocksAnImmediateThreat) {
    // Red threatens column 3; anything else lets red win at once.
    for (const std::uint64_t seed : {4u, 8u}) {
        Board board = FromPicture({".......", ".......", ".......", ".......", "B....B.", "RRR..B."}, BoardState::BLACK);
        Random random(seed);
        // Blocking wins nothing by itself, so only the choice is checked, with the default budget
        // and two fixed seeds.
        AIPlayer ai;
        EXPECT_EQ(ai.TakeTurn(board, random), 3);
    }
}

TEST(AIPlayer, NoBudgetStillChoosesAColumn) {
    // A budget of 0 or less values every undecided candidate at 0 (never
    // "not a number"), so the lowest legal column is chosen.
    for (const std::int32_t strength : {0, -5}) {
        // Red has no winning move here, so no column is decided and the tie falls to column 0.
        Board board = FromPicture({".......", ".......", ".......", ".......", ".......", "RB....."}, BoardState::RED);
        Random random(1);
        AIPlayer ai(strength);
        EXPECT_EQ(ai.TakeTurn(board, random), 0);
        MinMax alg(strength);
        EXPECT_EQ(alg.FindDeepValue(board, 0, random), 0.0f);
    }
}

TEST(AIPlayer, DefaultBudget) {
    EXPECT_EQ(AIPlayer().Strength, 30000);
    EXPECT_EQ(MinMax().GetStrength(), 30000);
    // 31234 differs from the default, so a constructor that ignored its argument would fail here.
    EXPECT_EQ(AIPlayer(31234).Strength, 31234);
}

}  // namespace
}  // namespace sobremesa::connect4
