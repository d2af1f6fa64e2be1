/*
 * Checks the tree used by the search: building it, walking it and freeing it. Nodes are reached by
 * reference and must keep their addresses while the tree grows. PostOrderWalk and TreeDisposal
 * split their work over several Run calls, each with a node budget, and return true once nothing
 * is left.
 */
#include "ai/checkers/tree.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"

namespace sobremesa::checkers {
namespace {

TEST(Tree, AddChildAppendsANodeWhoseParentIsThisOne) {
  Tree<float> root(0.0f);
  EXPECT_EQ(root.Parent(), nullptr);
  Tree<float>& a = root.AddChild(1.0f);
  Tree<float>& b = root.AddChild(2.0f);
  EXPECT_EQ(a.Parent(), &root);
  EXPECT_EQ(b.Parent(), &root);
  EXPECT_EQ(&root.Children().back(), &b);
  // Nodes stay where they are as siblings are added (routines hold on to them).
  for (int i = 0; i < 100; ++i) root.AddChild(static_cast<float>(i));
  EXPECT_EQ(&root.Children().front(), &a);
  EXPECT_FLOAT_EQ(a.Value(), 1.0f);
  a.SetValue(5.0f);
  EXPECT_FLOAT_EQ(root.Children().front().Value(), 5.0f);
}

TEST(Tree, TraverseIsDepthFirstPreOrderAndLogsEveryValue) {
  Tree<engine::Vec4> root(engine::Vec4(0.0f));
  Tree<engine::Vec4>& a = root.AddChild(engine::Vec4(1, 0, 0, 0));
  a.AddChild(engine::Vec4(11, 0, 0, 0));
  root.AddChild(engine::Vec4(2, 0, 0, 0));
  std::vector<float> seen;
  engine::Log log;
  // Keeps the logged values off the console; the capture below still receives them, and has to
  // exist before Traverse runs.
  log.SetStderr(false);
  auto capture = log.Capture();
  root.Traverse([&](const engine::Vec4& v) { seen.push_back(v.x); }, &log);
  // Node 11 comes before 2: a child's whole subtree is visited before its next sibling.
  EXPECT_EQ(seen, (std::vector<float>{0, 1, 11, 2}));
  EXPECT_EQ(capture->Count("tree node"), 4u);
  EXPECT_TRUE(capture->Contains("(11, 0, 0, 0)"));
}

}  // namespace
}  // namespace sobremesa::checkers

namespace sobremesa::checkers {
namespace {

TEST(PostOrderWalk, VisitsChildrenBeforeTheirParentAFewNodesAtATime) {
  Tree<float> root(0.0f);
  Tree<float>& a = root.AddChild(1.0f);
  a.AddChild(11.0f);
  a.AddChild(12.0f);
  root.AddChild(2.0f);
  PostOrderWalk<float> walk(root);
  std::vector<std::pair<float, int>> seen;
  const auto visit = [&](Tree<float>& node, int depth) { seen.emplace_back(node.Value(), depth); };
  // Five nodes at two a call: 2, 2, then 1. The walk keeps its place between calls, and the third
  // call reports the end.
  EXPECT_FALSE(walk.Run(2, visit));
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(walk.Run(2, visit));
  EXPECT_TRUE(walk.Run(2, visit));
  EXPECT_TRUE(walk.Done());
  // Pairs of value and depth; the root has depth 0 and comes last.
  const std::vector<std::pair<float, int>> expected = {{11, 2}, {12, 2}, {1, 1}, {2, 1}, {0, 0}};
  EXPECT_EQ(seen, expected);
}

TEST(TreeDisposal, FreesABigTreeOverSeveralRuns) {
  auto tree = std::make_unique<Tree<float>>(0.0f);
  for (int i = 0; i < 10; ++i) {
    Tree<float>& child = tree->AddChild(1.0f);
    for (int j = 0; j < 10; ++j) child.AddChild(2.0f);
  }
  TreeDisposal<float> disposal;
  disposal.Add(std::move(tree));
  // Starts at 1 because the final call, which returns true, does not enter the loop body. The tree
  // has 1 + 10 + 100 = 111 nodes against a budget of 16.
  int runs = 1;
  while (!disposal.Run(16)) ++runs;
  EXPECT_GT(runs, 3);
  EXPECT_TRUE(disposal.Empty());
}

}  // namespace
}  // namespace sobremesa::checkers
