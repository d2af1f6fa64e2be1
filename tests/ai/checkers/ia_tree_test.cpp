#include "ai/checkers/ia_tree.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ai/checkers/evaluation.hpp"
#include "fixtures.hpp"
#include "rules/checkers/notation.hpp"

namespace sobremesa::checkers {
namespace {

using testing::Grid;
using testing::Table;

const Tree<engine::Vec4>* ChildWithMove(const Tree<engine::Vec4>& node, int x, int y) {
  for (const Tree<engine::Vec4>& child : node.Children()) {
    if (static_cast<int>(child.Value().x) == x && static_cast<int>(child.Value().y) == y) return &child;
  }
  return nullptr;
}

TEST(IA_Tree, AFirstMoveWithoutAFurtherMoveIsWorthZero) {
  Table table;
  // 71-80 leaves the man stuck behind the piece on 91; 71-82 can go on to 93.
  table.logic->LoadTabletop(Grid({{71, 1}, {91, 2}}));
  auto& player = table.AddPlayer<IA_Tree>();
  for (int depth : {1, 2}) {
    player.AI_MAXPLYLEVEL = depth;
    ASSERT_GT(table.Ask(player, 1), 0);
    EXPECT_EQ(player.move, (Step{71, 82})) << "depth " << depth;
    const Tree<engine::Vec4>* stuck = ChildWithMove(*player.gameTree, 71, 80);
    const Tree<engine::Vec4>* going = ChildWithMove(*player.gameTree, 71, 82);
    ASSERT_NE(stuck, nullptr);
    ASSERT_NE(going, nullptr);
    EXPECT_TRUE(stuck->Children().empty());
    EXPECT_FLOAT_EQ(stuck->Value().w, 0.0f);
    EXPECT_GT(going->Value().w, 0.0f);
    EXPECT_EQ(player.routinecounter, 0);
  }
}

TEST(IA_Tree, OfTwoEquallyGoodFirstMovesAlwaysPlaysTheFirst) {
  Table table(9);
  table.logic->LoadTabletop(Grid({{35, 1}}));
  auto& player = table.AddPlayer<IA_Tree>();
  player.AI_MAXPLYLEVEL = 1;
  for (int i = 0; i < 50; ++i) {
    table.Ask(player, 1);
    EXPECT_EQ(player.bestmoves.size(), 2u);
    EXPECT_EQ(player.move, (Step{35, 44}));
  }
}

TEST(IA_Tree, AtDepthZeroEveryFirstMoveTiesAndTheLastIsNeverPlayed) {
  Table table(4);
  // Three first moves, in rules order 0-11, 35-44, 35-46.
  table.logic->LoadTabletop(Grid({{0, 1}, {35, 1}}));
  auto& player = table.AddPlayer<IA_Tree>();
  player.AI_MAXPLYLEVEL = 0;
  std::map<std::pair<int, int>, int> seen;
  const int draws = 400;
  for (int i = 0; i < draws; ++i) {
    table.Ask(player, 1);
    EXPECT_EQ(player.bestmoves.size(), 3u);
    ++seen[{player.move.x, player.move.y}];
  }
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.count(std::make_pair(35, 46)), 0u);
  EXPECT_NEAR(seen[std::make_pair(0, 11)], draws / 2, 50);
  EXPECT_NEAR(seen[std::make_pair(35, 44)], draws / 2, 50);
}

TEST(IA_Tree, FollowsACaptureAmongTheSecondMovesAtTheSameLevel) {
  Table table;
  // The only first move is 22-33; then 33 must take 44 and 66 (33x55x77).
  table.logic->LoadTabletop(Grid({{22, 1}, {31, 2}, {40, 2}, {44, 2}, {66, 2}}));
  auto& player = table.AddPlayer<IA_Tree>();
  ASSERT_GT(table.Ask(player, 1), 0);
  EXPECT_EQ(player.move, (Step{22, 33}));
  const Tree<engine::Vec4>* first = ChildWithMove(*player.gameTree, 22, 33);
  ASSERT_NE(first, nullptr);
  const Tree<engine::Vec4>* capture = ChildWithMove(*first, 33, 55);
  ASSERT_NE(capture, nullptr);
  ASSERT_EQ(first->Children().size(), 1u);
  const Tree<engine::Vec4>* next = ChildWithMove(*capture, 55, 77);
  ASSERT_NE(next, nullptr) << "the second capture of the sequence is listed";
  // Still at level 1, not scored: the last capture lists no plain moves and keeps 0.
  EXPECT_TRUE(next->Children().empty());
  EXPECT_FLOAT_EQ(next->Value().w, 0.0f);
  EXPECT_FLOAT_EQ(first->Value().w, 0.0f);
  // Capture markers: 1 + s * (pieces waiting in toRemove), s = -1 since the live board
  // has no piece of the player on 33 or 55.
  EXPECT_FLOAT_EQ(capture->Value().z, 1.0f);
  EXPECT_FLOAT_EQ(next->Value().z, 0.0f);
  EXPECT_FLOAT_EQ(first->Value().z, 0.0f);
  // The sequence ended without a plain move, so its pieces wait in toRemove.
  EXPECT_EQ(player.toRemove, (SquareList{44, 66}));
}

TEST(IA_Tree, LeftoverPiecesAreClearedByTheFirstPlainMoveOfTheNextRequest) {
  Table table;
  table.logic->LoadTabletop(Grid({{22, 1}, {31, 2}, {40, 2}, {44, 2}, {66, 2}}));
  auto& player = table.AddPlayer<IA_Tree>();
  ASSERT_GT(table.Ask(player, 1), 0);
  ASSERT_FALSE(player.toRemove.empty());
  table.logic->LoadTabletop(Grid({{0, 1}, {2, 1}, {99, 2}}));
  ASSERT_GT(table.Ask(player, 1), 0);
  EXPECT_TRUE(player.toRemove.empty());
  const std::vector<Step> legal = FirstSteps(1, table.logic->tabletop);
  EXPECT_NE(std::find(legal.begin(), legal.end(), player.move), legal.end());
}

TEST(IA_Tree, EntriesLeftInTheSharedListOnEmptySquaresAreNotTakenForPieces) {
  Table table;
  // 11x33 and 55x73 are the captures. toRemove still names four empty squares
  // round 76 (left from an earlier request whose pieces are gone); taken for
  // captured pieces they would be landing squares for the man on 55, in a
  // ring that the rules' search would follow for ever.
  table.logic->LoadTabletop(Grid({{11, 1}, {22, 2}, {55, 1}, {64, 2}}));
  auto& player = table.AddPlayer<IA_Tree>();
  player.toRemove = SquareList{66, 77, 86, 75};
  ASSERT_GT(table.Ask(player, 1), 0);
  EXPECT_TRUE(player.move == (Step{11, 33}) || player.move == (Step{55, 73}));
  const Tree<engine::Vec4>* capture = ChildWithMove(*player.gameTree, 11, 33);
  ASSERT_NE(capture, nullptr);
  EXPECT_NE(ChildWithMove(*capture, 55, 73), nullptr) << "the other man's capture is listed after 11x33";
}

TEST(IA_Tree, SpreadsTheSearchOverFramesAndLeavesTheLiveBoardAlone) {
  Table table;
  table.logic->Init();
  const Tabletop before = table.logic->tabletop;
  auto& player = table.AddPlayer<IA_Tree>();
  const int frames = table.Ask(player, 1);
  EXPECT_GT(frames, 20);
  EXPECT_EQ(table.logic->tabletop, before);
  EXPECT_TRUE(table.run.Logged().Contains("tree"));
  const std::vector<Step> legal = FirstSteps(1, before);
  EXPECT_NE(std::find(legal.begin(), legal.end(), player.move), legal.end());
}

TEST(IA_Tree, ASequenceNeverJumpsItsOwnPiecesAgainWhenTheSharedListIsCleared) {
  // Black's king on 50 among many men: other routines clear toRemove while its
  // capture sequences are being followed. Each sequence keeps its own record
  // of the pieces it took, so the search stays the size of the real captures
  // (without that record it grew until memory ran out).
  const auto position =
      ReadPosition("B:W19,27,30,31,32,33,35,36,37,40,41,42,45,47:B3,6,8,9,10,11,12,13,14,15,16,21,24,25,26,29,K50");
  ASSERT_TRUE(position.ok());
  Table table;
  table.logic->LoadTabletop(position.value().tabletop);
  auto& player = table.AddPlayer<IA_Tree>();
  ASSERT_GT(table.Ask(player, 2, Step{0, 0}, 5000, 20000), 0) << "peak " << table.peakRoutines << " routines";
  const std::vector<Step> legal = FirstSteps(2, table.logic->tabletop);
  EXPECT_NE(std::find(legal.begin(), legal.end(), player.move), legal.end());
}

TEST(IA_Tree, UpdateTreeAlternatesMaximumAndMinimum) {
  Tree<engine::Vec4> root(engine::Vec4(0.0f));
  Tree<engine::Vec4>& a = root.AddChild(engine::Vec4(1, 2, 0, 0));
  a.AddChild(engine::Vec4(0, 0, 0, 3));
  a.AddChild(engine::Vec4(0, 0, 0, 8));
  Tree<engine::Vec4>& b = root.AddChild(engine::Vec4(3, 4, 0, 0));
  b.AddChild(engine::Vec4(0, 0, 0, 5));
  root.AddChild(engine::Vec4(5, 6, 0, 0));  // no children: keeps w = 0
  EXPECT_FLOAT_EQ(IA_Tree::UpdateTree(root, true), 5.0f);
  EXPECT_FLOAT_EQ(a.Value().w, 3.0f);
  EXPECT_FLOAT_EQ(a.Value().x, 1.0f);
  EXPECT_FLOAT_EQ(b.Value().w, 5.0f);
}

}  // namespace
}  // namespace sobremesa::checkers
