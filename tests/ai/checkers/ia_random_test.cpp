/*
 * Runs the random player on a headless table and checks its timing, its list of candidate steps
 * and how evenly it draws from them. Each test loads a board, asks for a move through the table
 * helper, which also sets the held move, and then reads the player's answer and candidates. The
 * held move matters because its reversal is left out unless nothing else remains.
 */
#include "ai/checkers/ia_random.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "ai/checkers/evaluation.hpp"
#include "fixtures.hpp"

namespace sobremesa::checkers {
namespace {

using testing::Grid;
using testing::Table;

TEST(IA_Random, TakesAFramePerMovablePieceAndOneMoreAndAnswersALegalStep) {
  Table table;
  table.logic->Init();
  auto& player = table.AddPlayer<IA_Random>();
  // Frames follow the number of movable pieces, not of steps: five pieces share nine steps here,
  // yet the request takes six frames.
  EXPECT_EQ(table.Ask(player, 1), 5 + 1);  // pieces 31, 33, 35, 37, 39
  const std::vector<Step> legal = FirstSteps(1, table.logic->tabletop);
  EXPECT_NE(std::find(legal.begin(), legal.end(), player.move), legal.end());
  EXPECT_EQ(player.moves, legal);
  EXPECT_EQ(table.Ask(player, 2), 5 + 1);
  EXPECT_EQ(table.logic->GetCelda(player.move.x).player, 2);
}

TEST(IA_Random, DrawsEveryCandidateUniformly) {
  Table table(7);
  table.logic->Init();
  auto& player = table.AddPlayer<IA_Random>();
  std::map<std::pair<int, int>, int> seen;
  const int draws = 900;
  for (int i = 0; i < draws; ++i) {
    table.Ask(player, 1);
    ++seen[{player.move.x, player.move.y}];
  }
  ASSERT_EQ(seen.size(), 9u) << "the last candidate can be drawn too";
  // The mean is 900 / 9 = 100 per step with a standard deviation of about 9.4, so a margin of 40
  // is wide for a uniform draw.
  for (const auto& [step, count] : seen) EXPECT_NEAR(count, draws / 9, 40) << step.first << "->" << step.second;
}

TEST(IA_Random, NeverPlaysTheReversalOfTheHeldMove) {
  Table table(3);
  // A lone king: every square of its diagonals, one of them back to 33.
  table.logic->LoadTabletop(Grid({{44, 1, true}}));
  auto& player = table.AddPlayer<IA_Random>();
  std::map<std::pair<int, int>, int> seen;
  for (int i = 0; i < 300; ++i) {
    // The held move is passed each time because the previous answer would otherwise take its
    // place. Only 44->33 is excluded; 22, 11 and 0 on the same diagonal stay, leaving 16 of 17
    // steps.
    table.Ask(player, 1, Step{33, 44});
    ++seen[{player.move.x, player.move.y}];
    EXPECT_EQ(player.moves.size(), FirstSteps(1, table.logic->tabletop).size() - 1);
  }
  EXPECT_EQ(seen.count(std::make_pair(44, 33)), 0u);
  EXPECT_EQ(seen.size(), FirstSteps(1, table.logic->tabletop).size() - 1);
}

TEST(IA_Random, PlaysTheReversalWhenItIsTheOnlyMoveLeft) {
  Table table;
  // The king on 11 can only go back to 0: 2, 20 and 22 are taken and nothing can be jumped.
  table.logic->LoadTabletop(Grid({{11, 1, true}, {2, 2}, {20, 2}, {22, 2}, {33, 2}}));
  auto& player = table.AddPlayer<IA_Random>();
  // Holding 0->11 makes 11->0 the reversal. It is the only legal step, so the filter would leave
  // nothing and the player falls back to it.
  ASSERT_GT(table.Ask(player, 1, Step{0, 11}), 0);
  EXPECT_EQ(player.move, (Step{11, 0}));
  EXPECT_TRUE(table.run.Logged().Contains("reverses the last one"));
}

TEST(IA_Random, AnswersNoStepWhenThePlayerCannotMove) {
  Table table;
  table.logic->LoadTabletop(Grid({{44, 2}}));
  auto& player = table.AddPlayer<IA_Random>();
  // The request still finishes when there is no piece to move, so a caller must compare the answer
  // with NO_STEP before using its squares.
  ASSERT_GT(table.Ask(player, 1), 0);
  EXPECT_EQ(player.move, NO_STEP);
  EXPECT_TRUE(table.run.Logged().Contains("found no move"));
}

}  // namespace
}  // namespace sobremesa::checkers
