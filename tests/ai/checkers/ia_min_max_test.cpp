#include "ai/checkers/ia_min_max.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ai/checkers/evaluation.hpp"
#include "fixtures.hpp"

namespace sobremesa::checkers {
namespace {

using testing::Grid;
using testing::Table;

TEST(IA_MinMax, AtDepthZeroPlaysTheStepWhosePositionScoresBest) {
  Table table;
  // 33-44 reaches the box (7.5), 33-42 only the middle (5.5).
  table.logic->LoadTabletop(Grid({{33, 1}}));
  auto& player = table.AddPlayer<IA_MinMax>();
  player.AI_MAXPLYLEVEL = 0;
  for (int i = 0; i < 20; ++i) {
    ASSERT_GT(table.Ask(player, 1), 0);
    EXPECT_EQ(player.move, (Step{33, 44}));
    ASSERT_EQ(player.ValueStates.size(), 1u);
    EXPECT_FLOAT_EQ(player.ValueStates[0]->Value(), 7.5f);
    EXPECT_EQ(player.routines, 0);
  }
}

TEST(IA_MinMax, DrawsAmongEquallyGoodStepsIncludingTheLast) {
  Table table(11);
  // 35-44 and 35-46 both reach the box.
  table.logic->LoadTabletop(Grid({{35, 1}}));
  auto& player = table.AddPlayer<IA_MinMax>();
  player.AI_MAXPLYLEVEL = 0;
  std::map<int, int> seen;
  const int draws = 400;
  for (int i = 0; i < draws; ++i) {
    table.Ask(player, 1);
    EXPECT_EQ(player.candidates.size(), 2u);
    ++seen[player.move.y];
  }
  EXPECT_NEAR(seen[44], draws / 2, 50);
  EXPECT_NEAR(seen[46], draws / 2, 50);
}

TEST(IA_MinMax, AStepAfterWhichTheOpponentCannotMoveIsWorthZero) {
  Table table;
  // Taking the last piece: the only step, and the opponent has no reply.
  table.logic->LoadTabletop(Grid({{22, 1}, {33, 2}}));
  auto& player = table.AddPlayer<IA_MinMax>();
  ASSERT_GT(table.Ask(player, 1), 0);
  EXPECT_EQ(player.move, (Step{22, 44}));
  ASSERT_EQ(player.ValueStates.size(), 1u);
  EXPECT_FLOAT_EQ(player.ValueStates[0]->Value(), 0.0f);
}

TEST(IA_MinMax, AvoidsAStepThatLeavesTheOpponentWithoutAMove) {
  Table table(5);
  // 0-11 blocks the man on 20 completely (its jump would land on 2); the search
  // values that 0, below every scored position.
  table.logic->LoadTabletop(Grid({{0, 1}, {2, 1}, {20, 2}}));
  auto& player = table.AddPlayer<IA_MinMax>();
  for (int i = 0; i < 30; ++i) {
    ASSERT_GT(table.Ask(player, 1), 0);
    EXPECT_NE(player.move, (Step{0, 11}));
    for (const auto& tree : player.ValueStates) EXPECT_GT(tree->Value(), 0.0f);
  }
}

TEST(IA_MinMax, FollowsACaptureWithTheSamePieceAndRemovesThePieceItJumped) {
  Table table;
  // 33 can take 22 (one piece) or 44 then 66 (two): only 33x55 is legal. The
  // piece taken on that step is 44, not 22.
  table.logic->LoadTabletop(Grid({{33, 1}, {22, 2}, {44, 2}, {66, 2}}));
  auto& player = table.AddPlayer<IA_MinMax>();
  player.AI_MAXPLYLEVEL = 1;
  ASSERT_GT(table.Ask(player, 1), 0);
  EXPECT_EQ(player.move, (Step{33, 55}));
  ASSERT_EQ(player.ValueStates.size(), 1u);
  const Tree<float>& root = *player.ValueStates[0];
  // From 55 the only continuation is 55x77 (44 is gone), then the plain moves
  // 77-86 and 77-88, each scored at depth 1 with 22 still on the board.
  ASSERT_EQ(root.Children().size(), 1u);
  const Tree<float>& continuation = root.Children().front();
  ASSERT_EQ(continuation.Children().size(), 2u);
  for (const Tree<float>& plain : continuation.Children()) {
    ASSERT_EQ(plain.Children().size(), 1u) << "a leaf value";
    EXPECT_FLOAT_EQ(plain.Children().front().Value(), 5.0f);
  }
  EXPECT_FLOAT_EQ(root.Value(), 5.0f);
}

TEST(IA_MinMax, SpreadsTheSearchOverFramesAndLeavesTheLiveBoardAlone) {
  Table table;
  table.logic->Init();
  const Tabletop before = table.logic->tabletop;
  auto& player = table.AddPlayer<IA_MinMax>();
  const int frames = table.Ask(player, 2);
  EXPECT_GT(frames, 20) << "every node yields twice per move it tries";
  EXPECT_EQ(player.routines, 0);
  EXPECT_EQ(table.logic->tabletop, before);
  const std::vector<Step> legal = FirstSteps(2, before);
  EXPECT_NE(std::find(legal.begin(), legal.end(), player.move), legal.end());
}

TEST(IA_MinMax, TheFrameBudgetChangesOnlyHowManyFramesTheSearchTakes) {
  // Three kings make a large search: with a small budget it takes more frames
  // and finds the same values and the same move.
  const Tabletop grid = Grid({{44, 1, true}, {2, 1, true}, {8, 1}, {77, 2}, {62, 2, true}});
  std::vector<float> values[2];
  Step moves[2];
  int frames[2];
  for (int i = 0; i < 2; ++i) {
    Table table(21);
    table.logic->LoadTabletop(grid);
    auto& player = table.AddPlayer<IA_MinMax>();
    player.budget.stepsPerFrame = i == 0 ? 0 : 5;
    frames[i] = table.Ask(player, 1);
    moves[i] = player.move;
    for (const auto& tree : player.ValueStates) values[i].push_back(tree->Value());
  }
  EXPECT_GT(frames[1], frames[0] + 20) << frames[0];
  EXPECT_EQ(values[0], values[1]);
  EXPECT_EQ(moves[0], moves[1]);
}

TEST(FrameBudget, AllowsSoManyStepsPerFrame) {
  FrameBudget budget;
  budget.stepsPerFrame = 3;
  EXPECT_TRUE(budget.Take(7));
  EXPECT_TRUE(budget.Take(7));
  EXPECT_TRUE(budget.Take(7));
  EXPECT_FALSE(budget.Take(7));
  EXPECT_TRUE(budget.Take(8)) << "a new frame has its own steps";
  budget.stepsPerFrame = 0;
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(budget.Take(8));
}

TEST(IA_MinMax, EvaluateStateTakesTheLargestValueAtEveryLevel) {
  Tree<float> root(0.0f);
  Tree<float>& a = root.AddChild(0.0f);
  a.AddChild(3.0f);
  a.AddChild(9.0f);
  Tree<float>& b = root.AddChild(0.0f);
  b.AddChild(4.0f);
  Tree<float>& empty = root.AddChild(0.0f);
  IA_MinMax::EvaluateState(root, true);
  EXPECT_FLOAT_EQ(a.Value(), 9.0f);
  EXPECT_FLOAT_EQ(b.Value(), 4.0f);
  EXPECT_FLOAT_EQ(empty.Value(), 0.0f) << "a node without children keeps its value";
  EXPECT_FLOAT_EQ(root.Value(), 9.0f);
  IA_MinMax::EvaluateState(root, false);
  EXPECT_FLOAT_EQ(root.Value(), 0.0f);
}

}  // namespace
}  // namespace sobremesa::checkers
