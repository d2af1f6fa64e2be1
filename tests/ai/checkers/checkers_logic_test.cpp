/*
 * Checks how CheckersLogic gets a step from a computer player, by running a small test world frame
 * by frame. A request made with GetIAMove_CO leaves its answer in from and to, which hold -1 until
 * then; the tests cover the normal search, the fallbacks when the driver is absent, inactive or
 * destroyed, and a player with no move. The Overlap tests skip the logic's request and start the
 * searching player directly. Answers are checked for being legal, not for being a particular step,
 * so tuning a search does not break them.
 */
#include "ai/checkers/checkers_logic.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "ai/checkers/evaluation.hpp"
#include "ai/checkers/ia_controller.hpp"
#include "ai/checkers/self_play.hpp"
#include "fixtures.hpp"
#include "rules/checkers/notation.hpp"

namespace sobremesa::checkers {
namespace {

using testing::Table;

// Takes the grid from the caller, so a step can be judged against the board as it was when asked.
// It is false for a player without moves, whose list is empty.
bool IsFirstStep(const Tabletop& grid, std::int32_t player, Step step) {
  const std::vector<Step> legal = FirstSteps(player, grid);
  return std::find(legal.begin(), legal.end(), step) != legal.end();
}

// A crowded middle game with captures for both sides in the air.
Tabletop MiddleGame() {
  // Twenty pieces a side. The side to move in the text is dropped, because only the grid is
  // returned and each case names its own player.
  const auto position = ReadPosition(
      "W:W25,27,28,30,31,32,33,34,35,37,38,39,40,41,42,43,45,46,48,49:"
      "B1,2,3,4,6,7,8,9,10,11,12,13,14,16,17,18,19,20,21,23");
  // An ASSERT cannot be used in a function that returns a value. EXPECT marks the test as failed,
  // and the opening grid is returned so that value() is not called on an error.
  EXPECT_TRUE(position.ok()) << position.error();
  return position.ok() ? position.value().tabletop : OpeningTabletop();
}

// PrintTo makes GoogleTest show the case name when it prints the parameter. The generated test
// names still end in an index, as no name generator is given.
struct SearchCase {
  std::string name;
  SearchKind kind;
  std::int32_t player;
  bool middleGame;
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

class ComputerRequest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ComputerRequest, SetsFromAndToToALegalStepWithoutTouchingTheLiveBoard) {
  Table table(3);
  if (GetParam().middleGame) {
    table.logic->LoadTabletop(MiddleGame());
  } else {
    table.logic->Init();
  }
  const ComputerSeat seat = AddComputerSeat(table.run.GetWorld(), "seat", GetParam().kind, 2);
  table.logic->IA = seat.controller;
  // Both copies are taken before the request, so a search that wrote to the live board would show
  // up as a difference below.
  const Tabletop before = table.logic->tabletop;
  const std::vector<Cell> tableroBefore = table.logic->tablero;
  const Decision decision = RunDecision(table.run.Ctx(), 1.0f / 60.0f, *table.logic, GetParam().player, true);
  // Stops here without an answer, since decision.step would then mean nothing.
  ASSERT_TRUE(decision.answered);
  EXPECT_TRUE(IsFirstStep(before, GetParam().player, decision.step));
  EXPECT_EQ(table.logic->tabletop, before) << "the search plays on copies only";
  EXPECT_EQ(table.logic->tablero, tableroBefore);
  // The answer has to be spread over several frames; a search that finished in one go would fail
  // here.
  EXPECT_GT(decision.frames, 2);
  EXPECT_EQ(table.run.Logged().Count(engine::LogLevel::Error), 0u);
}

// MINMAX and TREE play the middle game from both sides and the opening as player 2; RANDOM plays
// only the opening, as player 1.
INSTANTIATE_TEST_SUITE_P(Players, ComputerRequest,
                         ::testing::Values(SearchCase{"MinMaxOpening", SearchKind::MINMAX, 2, false},
                                           SearchCase{"TreeOpening", SearchKind::TREE, 2, false},
                                           SearchCase{"RandomOpening", SearchKind::RANDOM, 1, false},
                                           SearchCase{"MinMaxMiddleGameWhite", SearchKind::MINMAX, 1, true},
                                           SearchCase{"MinMaxMiddleGameBlack", SearchKind::MINMAX, 2, true},
                                           SearchCase{"TreeMiddleGameWhite", SearchKind::TREE, 1, true},
                                           SearchCase{"TreeMiddleGameBlack", SearchKind::TREE, 2, true}));

// No frame is run after Begin, so the fallback has to set from and to within that call.
TEST(CheckersLogic, WithoutADriverPlaysARandomLegalStepAndSaysSo) {
  Table table;
  table.logic->Init();
  table.logic->Begin(table.logic->GetIAMove_CO(1, true));
  EXPECT_TRUE(IsFirstStep(table.logic->tabletop, 1, Step{table.logic->from, table.logic->to}));
  EXPECT_TRUE(table.run.Logged().Contains("no computer player is wired"));
}

TEST(CheckersLogic, ADriverOnAnInactiveObjectCannotThinkSoALegalStepIsPlayed) {
  Table table;
  table.logic->Init();
  const ComputerSeat seat = AddComputerSeat(table.run.GetWorld(), "seat", SearchKind::MINMAX, 2);
  // The driver is wired but its object is inactive, which is a different case from having none:
  // the log must say that it cannot run.
  seat.controller->Object().SetActive(false);
  table.logic->IA = seat.controller;
  table.logic->Begin(table.logic->GetIAMove_CO(2, true));
  EXPECT_TRUE(IsFirstStep(table.logic->tabletop, 2, Step{table.logic->from, table.logic->to}));
  EXPECT_TRUE(table.run.Logged().Contains("cannot run"));
}

TEST(CheckersLogic, ADriverDestroyedWhileThinkingLeavesALegalStep) {
  Table table;
  table.logic->Init();
  const ComputerSeat seat = AddComputerSeat(table.run.GetWorld(), "seat", SearchKind::TREE, 2);
  table.logic->IA = seat.controller;
  table.logic->Begin(table.logic->GetIAMove_CO(1, true));
  // Three frames let the search get under way before its object is destroyed. The "went away"
  // message then confirms that the logic was still waiting for it.
  table.run.RunFrames(3);
  table.run.GetWorld().Destroy(seat.controller->Object());
  ASSERT_TRUE(table.run.RunUntil([&] { return table.logic->from != -1; }, 10));
  EXPECT_TRUE(IsFirstStep(table.logic->tabletop, 1, Step{table.logic->from, table.logic->to}));
  EXPECT_TRUE(table.run.Logged().Contains("went away"));
}

TEST(CheckersLogic, APlayerWithoutMovesLeavesFromAndToUnset) {
  Table table;
  // The only piece belongs to player 2 while player 1 is asked to move. The driver must still end
  // with ready set, so that nobody waits for it forever.
  table.logic->LoadTabletop(testing::Grid({{44, 2}}));
  const ComputerSeat seat = AddComputerSeat(table.run.GetWorld(), "seat", SearchKind::MINMAX, 2);
  table.logic->IA = seat.controller;
  const Decision decision = RunDecision(table.run.Ctx(), 1.0f / 60.0f, *table.logic, 1, true, 200);
  EXPECT_FALSE(decision.answered);
  EXPECT_TRUE(seat.controller->ready);
  EXPECT_TRUE(table.run.Logged().Contains("found no move"));
}

TEST(CheckersLogic, LoadTabletopKeepsTheLoadFlagAndRebuildsTheInspectionCopy) {
  Table table;
  const Tabletop grid = testing::Grid({{44, 1, true}, {55, 2}});
  table.logic->LoadTabletop(grid);
  EXPECT_EQ(table.logic->tabletop, grid);
  EXPECT_FALSE(table.logic->load);
  // One entry for each square of the 10 x 10 board, indexed by the same square number as the grid.
  ASSERT_EQ(table.logic->tablero.size(), 100u);
  EXPECT_EQ(table.logic->tablero[44], At(grid, 44));
}

}  // namespace
}  // namespace sobremesa::checkers

namespace sobremesa::checkers {
namespace {

class Overlap : public ::testing::TestWithParam<SearchKind> {};

// A request begun while the player still works on another takes over: the
// earlier one never answers, and nothing of it is left running.
TEST_P(Overlap, ALaterRequestTakesOver) {
  testing::Table table(5);
  table.logic->Init();
  const ComputerSeat seat = AddComputerSeat(table.run.GetWorld(), "seat", GetParam(), 2);
  IAI& player = *seat.searching;
  // With no CheckersLogic request in between, the test itself has to set the side and clear ready
  // before Begin.
  player.Player = 2;
  player.ready = false;
  player.Begin(player.Process(engine::Ref<CheckersLogic>(table.logic)));
  table.run.RunFrames(4);
  // Proves that the first request is still at work; otherwise the second Begin would overlap
  // nothing.
  ASSERT_FALSE(player.ready);
  player.Begin(player.Process(engine::Ref<CheckersLogic>(table.logic)));
  ASSERT_TRUE(table.run.RunUntil([&] { return player.ready; }, 10000));
  EXPECT_TRUE(IsFirstStep(table.logic->tabletop, 2, player.move));
  // Cleared again after the answer, so that a first request still alive would give itself away by
  // setting it during the next 300 frames.
  player.ready = false;
  table.run.RunFrames(300);
  EXPECT_FALSE(player.ready) << "the first request answered late";
  EXPECT_EQ(table.run.Ctx().GetRoutines().LiveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Players, Overlap,
                         ::testing::Values(SearchKind::MINMAX, SearchKind::TREE, SearchKind::RANDOM),
                         [](const ::testing::TestParamInfo<SearchKind>& param) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so SearchKindName must return nothing else, and a different
                           // name for each kind.
                           return std::string(SearchKindName(param.param));
                         });

}  // namespace
}  // namespace sobremesa::checkers
