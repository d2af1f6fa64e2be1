/*
 * Plays whole checkers games with the computer on both sides in a headless engine and holds the
 * results against the rules code. PlaySelfGame returns the moves, the outcome and the final
 * position; Replay makes the same moves on a copy of the start position, so that the final
 * position is confirmed by a second route. The Judge suite needs no game: it hands hand-made
 * positions straight to JudgePosition.
 */
#include "ai/checkers/self_play.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fixtures.hpp"
#include "rules/checkers/complete_move.hpp"
#include "rules/checkers/notation.hpp"

namespace sobremesa::checkers {
namespace {

using testing::Grid;

// Replays the recorded moves from the start and checks each against the
// complete moves of the side to move; returns the position reached.
Tabletop Replay(const SelfPlayOptions& options, const SelfPlayResult& result) {
  Tabletop grid = options.start.tabletop;
  std::int32_t turno = options.start.turno;
  for (std::size_t i = 0; i < result.moves.size(); ++i) {
    // EXPECT, because GoogleTest's ASSERT macros work only in functions returning void. After an
    // illegal move the replay therefore goes on, and later failures may only follow from the first
    // one reported.
    EXPECT_TRUE(IsLegal(result.moves[i], turno, grid)) << "move " << i + 1;
    ApplyMove(grid, result.moves[i]);
    turno = Opponent(turno);
  }
  return grid;
}

struct GameCase {
  std::string name;
  SearchKind player1;
  SearchKind player2;
  std::uint64_t seed;
  friend void PrintTo(const GameCase& c, std::ostream* os) { *os << c.name; }
};

class SelfPlay : public ::testing::TestWithParam<GameCase> {};

TEST_P(SelfPlay, PlaysAWholeGameOfLegalMovesToItsEnd) {
  engine::HeadlessRunner run(testing::Seeded(GetParam().seed));
  SelfPlayOptions options;
  options.player1 = GetParam().player1;
  options.player2 = GetParam().player2;
  const SelfPlayResult result = PlaySelfGame(run.Ctx(), options);
  EXPECT_EQ(result.fault, "");
  // PLAYING is acceptable as an outcome only when the move cap cut the game short.
  EXPECT_TRUE(result.outcome != Outcome::PLAYING || result.capped);
  EXPECT_EQ(Replay(options, result), result.finalTabletop);
  if (!result.capped) {
    // The parity holds because player 1 opens under the default start options: after 2 moves
    // player 1 is to move, after 3 moves player 2. A start with the other `turno` would need the
    // values swapped.
    const std::int32_t toMove = result.moves.size() % 2 == 0 ? 1 : 2;
    EXPECT_EQ(JudgePosition(result.finalTabletop, toMove), result.outcome);
  }
  EXPECT_EQ(run.Logged().Count(engine::LogLevel::Error), 0u);
  // The game's objects are gone afterwards.
  EXPECT_EQ(run.GetWorld().ObjectCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pairings, SelfPlay,
                         ::testing::Values(GameCase{"MinMaxAgainstTree", SearchKind::MINMAX, SearchKind::TREE, 1},
                                           GameCase{"TreeAgainstMinMax", SearchKind::TREE, SearchKind::MINMAX, 2},
                                           GameCase{"MinMaxAgainstRandom", SearchKind::MINMAX, SearchKind::RANDOM, 3},
                                           GameCase{"TreeAgainstTree", SearchKind::TREE, SearchKind::TREE, 4}));

TEST(SelfPlay, StopsAGameAtTheMoveCap) {
  engine::HeadlessRunner run;
  SelfPlayOptions options;
  options.player1 = SearchKind::RANDOM;
  options.player2 = SearchKind::RANDOM;
  // The cap counts the moves of both sides together, so six is three moves each.
  options.moveCap = 6;
  const SelfPlayResult result = PlaySelfGame(run.Ctx(), options);
  EXPECT_TRUE(result.capped);
  EXPECT_EQ(result.outcome, Outcome::PLAYING);
  EXPECT_EQ(result.moves.size(), 6u);
}

TEST(SelfPlay, SameSeedSameGame) {
  SelfPlayOptions options;
  options.player1 = SearchKind::TREE;
  options.player2 = SearchKind::MINMAX;
  options.moveCap = 30;
  // Two separate runners with one seed, so the second game cannot inherit random state from the
  // first.
  engine::HeadlessRunner a(testing::Seeded(42));
  engine::HeadlessRunner b(testing::Seeded(42));
  const SelfPlayResult first = PlaySelfGame(a.Ctx(), options);
  const SelfPlayResult second = PlaySelfGame(b.Ctx(), options);
  EXPECT_EQ(first.moves, second.moves);
  // Equal frame counts show that the pacing of the game repeats too, not just the choice of moves.
  EXPECT_EQ(first.frames, second.frames);
}

struct JudgeCase {
  std::string name;
  Tabletop grid;
  std::int32_t toMove;
  Outcome expected;
  friend void PrintTo(const JudgeCase& c, std::ostream* os) { *os << c.name; }
};

class Judge : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(Judge, JudgesAsTheTurnControllerDoes) {
  EXPECT_EQ(JudgePosition(GetParam().grid, GetParam().toMove), GetParam().expected);
}

// A Grid entry is a cell, its owner and, where given, true for a king.
INSTANTIATE_TEST_SUITE_P(
    Positions, Judge,
    ::testing::Values(JudgeCase{"Opening", OpeningTabletop(), 1, Outcome::PLAYING},
                      JudgeCase{"Player2HasNoPiece", Grid({{44, 1}}), 2, Outcome::PLAYER1_WINS},
                      // The man on 80 is stuck behind 91 and cannot jump it.
                      JudgeCase{"Player1Blocked", Grid({{80, 1}, {91, 2}}), 1, Outcome::PLAYER2_WINS},
                      JudgeCase{"OnlyKingsLeft", Grid({{44, 1, true}, {99, 2, true}, {0, 2, true}}), 1, Outcome::DRAW},
                      // Kings only, and the side to move has no piece: the draw wins over the win.
                      JudgeCase{"KingTookTheLastPiece", Grid({{44, 1, true}}), 2, Outcome::DRAW},
                      JudgeCase{"NoPiecesAtAll", EmptyTabletop(), 1, Outcome::DRAW}));

}  // namespace
}  // namespace sobremesa::checkers
