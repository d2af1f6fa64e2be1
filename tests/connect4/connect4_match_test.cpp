/*
 * Takes Connect4Match through its turns: Init clears the board and draws a strength, SetFicha
 * plays a piece, and StartSearch or DoTurno gives a copy of the position to background workers,
 * whose answer is read with GetAIPos. The routine from DoTurno is stepped with elapsed seconds and
 * reports indicator columns to a presenter until the search ends. Timing is controlled through
 * SearchWorkers: Pause holds a search at its start, and WaitAll lets held searches run and returns
 * once they have finished. The workers have to outlive each match that uses them.
 */
#include "connect4/connect4_match.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "board_pictures.hpp"
#include "connect4/random.hpp"
#include "connect4/search_workers.hpp"

namespace sobremesa::connect4 {
namespace {

using testing::ExpectSameBoard;
using testing::FromPicture;
using testing::LAST_PIECE_PLAIN;
using testing::Picture;

// Values() comes from a script once given; integer draws give the lower end
// unless a value is scripted for them.
class ScriptedRandom final : public IRandomSource {
public:
    std::deque<float> values;
    std::deque<std::int32_t> integers;
    std::int32_t valueCalls = 0;

    float Value() override {
        ++valueCalls;
        // An unplanned draw fails the test, so leaving the script empty also checks that no draw
        // is made.
        if (values.empty()) {
            ADD_FAILURE() << "unscripted Value() draw";
            return 0.5f;
        }
        const float v = values.front();
        values.pop_front();
        return v;
    }
    float Range(float min, float /*max*/) override { return min; }
    std::int32_t Range(std::int32_t min, std::int32_t max) override {
        if (integers.empty()) {
            return min;
        }
        const std::int32_t v = integers.front();
        integers.pop_front();
        return max <= min ? min : v;
    }
};

class RecordingPresenter final : public IConnect4Presenter {
public:
    // Gets an entry for every report, including one that names the same column again.
    std::vector<std::int32_t> columns;
    void ActiveColum(std::int32_t index) override { columns.push_back(index); }
};

// Black (the computer) to move wins at once in column 5; the search answers
// 5 at any budget.
constexpr Picture BLACK_WINS_AT_5{".......", ".......", ".......", ".....B.", "R....B.", "RR.R.B."};
// Black to move wins at once in column 1.
constexpr Picture BLACK_WINS_AT_1{".......", ".......", ".......", ".B.....", ".B....R", "RBR...R"};

class MatchTest : public ::testing::Test {
protected:
    // Runs after the match local to the test body is destroyed but before the fixture's members
    // are, so no search is still running when the workers go away.
    void TearDown() override { workers.WaitAll(); }

    SearchWorkers workers;  // outlives the match and its searches
    Random random{2024};
};

TEST_F(MatchTest, InitSetsTheFirstMover) {
    Connect4Match match(random, workers);
    // The piece dropped before each Init gives it something to clear. Alternating the first mover
    // shows that the turn of the previous game does not carry over.
    for (const bool p1start : {true, false, true}) {
        match.SetFicha(3);
        match.Init(p1start);
        EXPECT_EQ(match.board.CurrentPlayer, p1start ? BoardState::RED : BoardState::BLACK);
        EXPECT_EQ(match.board.GetPossibleMoves().size(), 7u);
        EXPECT_EQ(match.board.GetNumRed() | match.board.GetNumBlack(), 0);
        EXPECT_EQ(match.GetAIPos(), -1);
    }
}

TEST_F(MatchTest, StrengthIsDrawnInItsHalfOpenRange) {
    Connect4Match match(random, workers);
    EXPECT_EQ(match.strRand, 20000);
    std::int32_t lowest = INT_MAX;
    std::int32_t highest = INT_MIN;
    // The 500 values at each end are a twentieth of the range, so about 150 of the 3000 draws
    // should land in each of the two bands checked below.
    for (std::int32_t i = 0; i < 3000; ++i) {
        match.Init(i % 2 == 0);
        ASSERT_GE(match.strRand, 30000);
        ASSERT_LT(match.strRand, 40000);
        ASSERT_EQ(match.ai.Strength, match.strRand);
        lowest = std::min(lowest, match.strRand);
        highest = std::max(highest, match.strRand);
    }
    // The draw spreads over the range rather than sticking to one value.
    EXPECT_LT(lowest, 30500);
    EXPECT_GT(highest, 39500);
}

TEST_F(MatchTest, StrengthDrawUsesTheMatchBounds) {
    ScriptedRandom scripted;
    Connect4Match match(scripted, workers);
    match.strMin = 100;
    match.strMAX = 200;
    // Each Init takes one entry. 199 is the largest draw for the bounds 100 and 200, as the upper
    // one is excluded. The third Init finds the script empty and gets the lower end.
    scripted.integers = {100, 199};
    match.Init(true);
    EXPECT_EQ(match.strRand, 100);
    match.Init(true);
    EXPECT_EQ(match.strRand, 199);
    match.strMAX = 100;  // an empty range gives its lower end
    match.Init(true);
    EXPECT_EQ(match.strRand, 100);
    EXPECT_EQ(match.ai.Strength, 100);
}

TEST_F(MatchTest, SetFichaRefusesIllegalColumns) {
    Connect4Match match(random, workers);
    match.Init(true);
    for (std::int32_t i = 0; i < 6; ++i) {
        ASSERT_TRUE(match.SetFicha(0));
    }
    const Board before = match.board;
    for (const std::int32_t column : {0, -1, 7, INT_MAX}) {
        EXPECT_FALSE(match.SetFicha(column));
        ExpectSameBoard(match.board, before);
    }
    // Six pieces have alternated from red, so it is red's turn again, and the refused columns must
    // not have changed that.
    EXPECT_TRUE(match.SetFicha(1));
    EXPECT_EQ(match.board.GetTile(0, 1), BoardState::RED);
}

TEST_F(MatchTest, CheckWinAndIsTie) {
    Connect4Match match(random, workers);
    match.Init(true);
    for (const std::int32_t col : {0, 6, 1, 6, 2, 6}) {
        match.SetFicha(col);
        EXPECT_FALSE(match.CheckWin());
    }
    EXPECT_FALSE(match.IsTie());
    match.SetFicha(3);
    EXPECT_TRUE(match.CheckWin());
    EXPECT_FALSE(match.IsTie());
    EXPECT_EQ(match.board.Winner, WinState::REDWIN);

    // Replacing the board also drops the red win recorded in it. The piece in column 6 then fills
    // the last cell. CheckWin is true for a draw as well as a win, so IsTie is needed to tell them
    // apart.
    match.board = FromPicture(LAST_PIECE_PLAIN, BoardState::BLACK);
    match.SetFicha(6);
    EXPECT_TRUE(match.CheckWin());
    EXPECT_TRUE(match.IsTie());
}

struct FichasWinCase {
    std::string name;
    bool p1start;
    std::vector<std::int32_t> moves;
    // The expected cells as row * 7 + column, in ascending order: column 0 in rows 0 to 3 is 0, 7,
    // 14 and 21.
    std::vector<std::int32_t> cells;
    friend void PrintTo(const FichasWinCase& c, std::ostream* os) { *os << c.name; }
};

class FichasWin : public ::testing::TestWithParam<FichasWinCase> {};

TEST_P(FichasWin, ListsTheCellsOfEveryFour) {
    SearchWorkers workers;
    Random random(1);
    Connect4Match match(random, workers);
    match.Init(GetParam().p1start);
    for (const std::int32_t col : GetParam().moves) {
        ASSERT_TRUE(match.SetFicha(col));
    }
    EXPECT_EQ(match.GetFichasWin(), GetParam().cells);
}

INSTANTIATE_TEST_SUITE_P(
    Games, FichasWin,
    ::testing::Values(FichasWinCase{"Row0Columns2To5", true, {2, 2, 3, 3, 4, 4, 5}, {2, 3, 4, 5}},
                      FichasWinCase{"Column0Rows0To3", false, {0, 1, 0, 1, 0, 1, 0}, {0, 7, 14, 21}},
                      FichasWinCase{"Undecided", true, {3, 3, 4, 4}, {}},
                      // Red's four in row 0 was never recorded and black went
                      // on to four in row 1: both lines are listed.
                      FichasWinCase{"BothColours", true, {0, 0, 1, 1, 2, 2, 3, 3}, {0, 1, 2, 3, 7, 8, 9, 10}}),
    testing::CaseName());

TEST_F(MatchTest, FichasWinOfADrawnFullBoardIsEmpty) {
    Connect4Match match(random, workers);
    match.board = FromPicture(LAST_PIECE_PLAIN, BoardState::BLACK);
    match.SetFicha(6);
    ASSERT_TRUE(match.CheckWin());
    EXPECT_TRUE(match.GetFichasWin().empty());
}

TEST_F(MatchTest, SearchFindsTheWinningColumnAndLeavesTheBoard) {
    Connect4Match match(random, workers);
    match.Init(false);
    match.board = FromPicture(BLACK_WINS_AT_5, BoardState::BLACK);
    const Board before = match.board;
    match.StartSearch();
    // The search runs in the background, so without this wait the answer might not be there yet.
    workers.WaitAll();
    EXPECT_EQ(match.GetAIPos(), 5);
    EXPECT_FALSE(match.IsSearching());
    ExpectSameBoard(match.board, before);
    match.ClearAIPos();
    EXPECT_EQ(match.GetAIPos(), -1);
}

struct WanderCase {
    std::string name;
    std::int32_t start;
    float draw;
    std::int32_t expected;
    friend void PrintTo(const WanderCase& c, std::ostream* os) { *os << c.name; }
};

class Wander : public ::testing::TestWithParam<WanderCase> {};

// The search is held at its start, so the routine keeps waiting: the
// indicator stays for the first 2 seconds, then moves once every 2 seconds.
TEST_P(Wander, EveryTwoSecondsWhileTheSearchRuns) {
    SearchWorkers workers;
    ScriptedRandom scripted;
    RecordingPresenter presenter;
    Connect4Match match(scripted, workers);
    match.Init(false);
    // Has to come before DoTurno starts the search, which could otherwise finish before the first
    // step.
    workers.Pause();
    DoTurnoRoutine routine = match.DoTurno(presenter, GetParam().start, 7);
    ASSERT_TRUE(match.IsSearching());

    EXPECT_FALSE(routine.Step(0.25f));  // the starting pass counts no time
    // Seven steps bring the counted time to 1.75 seconds, one step short of the first move. 0.25
    // is exact in binary, so the sums carry no rounding error and the move falls on the eighth
    // counted step.
    for (std::int32_t frame = 1; frame < 8; ++frame) {
        EXPECT_FALSE(routine.Step(0.25f));
    }
    EXPECT_TRUE(presenter.columns.empty());
    EXPECT_EQ(scripted.valueCalls, 0);

    scripted.values = {GetParam().draw};
    EXPECT_FALSE(routine.Step(0.25f));  // 2 seconds
    EXPECT_EQ(presenter.columns, std::vector<std::int32_t>{GetParam().expected});
    EXPECT_EQ(routine.GetPos(), GetParam().expected);

    for (std::int32_t frame = 0; frame < 7; ++frame) {
        EXPECT_FALSE(routine.Step(0.25f));
    }
    EXPECT_EQ(presenter.columns.size(), 1u);
    // A stay also uses up a draw and reports the unchanged column, so the presenter gets a second,
    // equal entry.
    scripted.values = {0.5f};
    EXPECT_FALSE(routine.Step(0.25f));  // 4 seconds: stays
    EXPECT_EQ(presenter.columns, (std::vector<std::int32_t>{GetParam().expected, GetParam().expected}));

    workers.WaitAll();
    EXPECT_TRUE(routine.Step(0.25f));
    EXPECT_TRUE(match.board.CheckMove(match.GetAIPos()));
    EXPECT_EQ(presenter.columns.size(), 2u);
}

// Below 0.4 the indicator goes left, from 0.4 to below 0.6 it stays, and from 0.6 up it goes
// right. It wraps over the 7 columns: left from 0 gives 6, and right from 6 gives 0.
INSTANTIATE_TEST_SUITE_P(Draws, Wander,
                         ::testing::Values(WanderCase{"LeftAtZero", 3, 0.0f, 2},
                                           WanderCase{"LeftBelowFourTenths", 3, 0.399f, 2},
                                           WanderCase{"StayAtFourTenths", 3, 0.4f, 3},
                                           WanderCase{"StayBelowSixTenths", 3, 0.599f, 3},
                                           WanderCase{"RightAtSixTenths", 3, 0.6f, 4},
                                           WanderCase{"RightAtOne", 3, 1.0f, 4},
                                           WanderCase{"LeftWrapsToTheLastColumn", 0, 0.1f, 6},
                                           WanderCase{"RightWrapsToTheFirstColumn", 6, 0.9f, 0}),
                         testing::CaseName());

TEST_F(MatchTest, SearchEndedBeforeTheFirstPassEndsTheRoutineAtOnce) {
    RecordingPresenter presenter;
    Connect4Match match(random, workers);
    match.Init(false);
    match.board = FromPicture(BLACK_WINS_AT_5, BoardState::BLACK);
    DoTurnoRoutine routine = match.DoTurno(presenter, 0, 7);
    workers.WaitAll();
    EXPECT_TRUE(routine.Step(0.0f));
    EXPECT_TRUE(routine.Ended());
    EXPECT_TRUE(presenter.columns.empty());
    EXPECT_EQ(match.GetAIPos(), 5);  // left for the caller
    // An ended routine stays ended: 5 seconds would be time enough for two moves, yet none is
    // reported.
    EXPECT_TRUE(routine.Step(5.0f));
    EXPECT_TRUE(presenter.columns.empty());
}

// On a full board the answer stays -1, so the routine has to end because the search is over, not
// because a column has appeared.
TEST_F(MatchTest, RoutineEndsWhenTheSearchFindsNoColumn) {
    RecordingPresenter presenter;
    Connect4Match match(random, workers);
    match.board = FromPicture(LAST_PIECE_PLAIN, BoardState::BLACK);
    match.SetFicha(6);
    DoTurnoRoutine routine = match.DoTurno(presenter, 0, 7);
    workers.WaitAll();
    EXPECT_TRUE(routine.Step(0.0f));
    EXPECT_EQ(match.GetAIPos(), -1);
}

TEST_F(MatchTest, RestartDuringASearchDropsItsLateResult) {
    RecordingPresenter presenter;
    Connect4Match match(random, workers);
    match.Init(false);
    match.board = FromPicture(BLACK_WINS_AT_5, BoardState::BLACK);
    workers.Pause();
    DoTurnoRoutine abandoned = match.DoTurno(presenter, 0, 7);
    EXPECT_FALSE(abandoned.Step(0.0f));

    match.Init(false);  // the old search is still held at its start
    EXPECT_FALSE(match.IsSearching());
    EXPECT_EQ(match.GetAIPos(), -1);
    workers.WaitAll();  // the old search runs to its end
    EXPECT_EQ(match.GetAIPos(), -1);
    // The routine from before the restart reports no end although its search has run, so a caller
    // has to drop it and not wait for it.
    EXPECT_FALSE(abandoned.Step(0.1f));

    // The next computer turn gets its own answer, not the late one.
    match.board = FromPicture(BLACK_WINS_AT_1, BoardState::BLACK);
    // This position is answered with 1 and the old one with 5, so a late result that slipped
    // through would show.
    DoTurnoRoutine next = match.DoTurno(presenter, 0, 7);
    workers.WaitAll();
    EXPECT_TRUE(next.Step(0.0f));
    EXPECT_EQ(match.GetAIPos(), 1);
}

TEST_F(MatchTest, RestartWithAnUntakenResultDropsIt) {
    Connect4Match match(random, workers);
    match.board = FromPicture(BLACK_WINS_AT_5, BoardState::BLACK);
    match.StartSearch();
    workers.WaitAll();
    ASSERT_EQ(match.GetAIPos(), 5);
    match.Init(true);
    EXPECT_EQ(match.GetAIPos(), -1);
}

TEST_F(MatchTest, RestartsWhileSearchesRunLeaveOnlyTheLastAnswer) {
    Connect4Match match(random, workers);
    // A range of one value fixes the strength at 2000, well below the usual 30000 and up.
    match.strMin = 2000;
    match.strMAX = 2001;
    for (std::int32_t i = 0; i < 6; ++i) {
        match.Init(false);
        // The positions alternate, so consecutive searches have different answers; the last start,
        // with i = 5, expects column 1.
        match.board = FromPicture(i % 2 == 0 ? BLACK_WINS_AT_5 : BLACK_WINS_AT_1, BoardState::BLACK);
        match.StartSearch();
    }
    workers.WaitAll();
    EXPECT_EQ(match.GetAIPos(), 1);
}

TEST_F(MatchTest, TheLiveBoardMayChangeWhileTheSearchRuns) {
    Connect4Match match(random, workers);
    match.Init(false);
    match.board = FromPicture(BLACK_WINS_AT_5, BoardState::BLACK);
    match.StartSearch();
    // The search works on its own copy: playing on the live board meanwhile
    // is no race, and the answer is for the position it was given.
    for (const std::int32_t col : {5, 0, 1, 1, 2}) {
        // The first piece already completes black's column on the live board, so a search that
        // read that board could come to another answer.
        match.SetFicha(col);
        EXPECT_LE(match.GetFichasWin().size(), 42u);
    }
    workers.WaitAll();
    EXPECT_EQ(match.GetAIPos(), 5);
}

TEST(SearchLifetime, DestroyingTheMatchDuringASearchNeitherWaitsNorBreaks) {
    SearchWorkers workers;
    Random random(3);
    workers.Pause();
    {
        // A destructor that waited for the search would hang at the end of this block, because the
        // search is released only by the WaitAll further down.
        auto match = std::make_unique<Connect4Match>(random, workers);
        match->Init(false);
        match->StartSearch();
        ASSERT_TRUE(match->IsSearching());
    }  // the match is gone while its search is still held at its start
    // The search is still counted after its match is gone, so it must not use anything the match
    // owned.
    EXPECT_EQ(workers.Outstanding(), 1u);
    workers.WaitAll();
    EXPECT_EQ(workers.Outstanding(), 0u);
}

}  // namespace
}  // namespace sobremesa::connect4
