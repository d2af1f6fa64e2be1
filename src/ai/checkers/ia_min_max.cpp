/*
 * Searches the moves ahead over many frames and picks one of the best first steps. Process starts
 * a minmax routine for each first step, and these start further routines for the positions below;
 * all share the `routines` count, which tells Process when the trees are complete. The routines
 * put evaluations only at the leaves, and Process then carries the values up to the roots.
 * `candidates` and `ValueStates` run in parallel: the same index is a step and its tree.
 */
#include "ai/checkers/ia_min_max.hpp"

#include <algorithm>
#include <limits>

#include "ai/checkers/checkers_logic.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "rules/checkers/checkers_board.hpp"
#include "rules/checkers/complete_move.hpp"
#include "rules/checkers/move_generation.hpp"
#include "rules/checkers/position.hpp"

namespace sobremesa::checkers {

void IA_MinMax::Eat(Tabletop& tabletop, std::int32_t v) { RemoveFicha(tabletop, v); }

IA_MinMax::Tried IA_MinMax::TryStep(const Tabletop& tabletop, Step step) {
  Tried tried{Move(step.x, step.y, tabletop), false};
  const Cell& cell = At(tabletop, step.x);
  SquareList none;
  // Whether the piece has a capture is asked of the old grid, where it still stands on its
  // starting square; only the copy in `tried.next` is changed.
  const std::int32_t n = EatensCount(cell, step.x / TAM, step.x % TAM, none, tabletop, 0, 0);
  if (n > 0) {
    tried.capture = true;
    // The piece taken is the one jumped on the way to the landing square.
    const std::int32_t taken = CapturedOnStep(step.x, step.y, tabletop);
    if (HoldsOpponent(tabletop, taken, cell.player)) Eat(tried.next, taken);
  }
  return tried;
}

void IA_MinMax::BeginNode(Tabletop next, std::int32_t depth, std::int32_t signFactor, std::int32_t eat,
                          Tree<float>* parent) {
  // The handle is kept so that StopSearch can end the routine, which holds a raw pointer to its
  // parent node.
  searchRoutines_.push_back(Begin(minmax(next, depth, signFactor, eat, parent)));
}

bool IA_MinMax::TakeStep() { return budget.Take(GetClock().FrameCount()); }

void IA_MinMax::StopSearch() {
  for (const engine::RoutineHandle handle : searchRoutines_) Stop(handle);
  searchRoutines_.clear();
}

engine::Routine IA_MinMax::minmax(Tabletop tabletop, std::int32_t depth, std::int32_t signFactor, std::int32_t eat,
                                  Tree<float>* parent) {
  ++routines;
  while (!TakeStep()) co_await engine::FrameEnd{};
  // Only plain moves add to the depth. With a limit of 2, a line without captures is scored after
  // three moves: the first step, the reply and the player's second step.
  if (depth >= AI_MAXPLYLEVEL) {
    parent->AddChild(Evaluate(tabletop));
    co_await engine::FrameEnd{};
    --routines;
    co_return;
  }
  const std::int32_t side = signFactor == 1 ? Player : Opponent(Player);
  std::vector<Step> steps = FirstSteps(side, tabletop);
  // In the middle of a capture `eat` is the square the piece has landed on, and only that piece
  // may go on: with 45, the steps that start elsewhere are dropped. -1 means that any piece may
  // move.
  if (eat != -1) std::erase_if(steps, [eat](Step s) { return s.x != eat; });
  for (const Step step : steps) {
    while (!TakeStep()) co_await engine::FrameEnd{};
    // The address of this node is handed to another routine, so the tree must keep its nodes in
    // place while further siblings are added.
    Tree<float>& node = parent->AddChild(0.0f);
    Tried tried = TryStep(tabletop, step);
    co_await engine::FrameEnd{};
    if (tried.capture) {
      BeginNode(tried.next, depth, signFactor, step.y, &node);  // the same piece goes on
    } else {
      // A plain move passes the turn, so the sign flips; after a capture the same side keeps it.
      BeginNode(tried.next, depth + 1, -signFactor, -1, &node);
    }
    co_await engine::FrameEnd{};
  }
  --routines;
}

void IA_MinMax::EvaluateState(Tree<float>& parent, bool max) {
  if (parent.Children().empty()) return;
  float v = max ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  for (Tree<float>& child : parent.Children()) {
    EvaluateState(child, max);
    v = max ? std::max(v, child.Value()) : std::min(v, child.Value());
  }
  parent.SetValue(v);
}

engine::Routine IA_MinMax::Process(engine::Ref<CheckersLogic> board) {
  // Each request takes a new number and compares it after every wait. If request 5 begins while 4
  // is waiting, 4 finds 5 in `request_` and leaves without touching the lists or `ready`.
  const std::uint32_t request = ++request_;
  StopSearch();  // what an abandoned request may have left running
  logic = board;
  // Must come after StopSearch, since running minmax routines still point into these trees.
  for (auto& tree : ValueStates) disposal_.Add(std::move(tree));
  ValueStates.clear();
  candidates.clear();
  // Stopped routines never reach their own decrement, so the count has to be reset by hand.
  routines = 0;
  co_await engine::FrameEnd{};
  if (request != request_) co_return;  // a later request took over
  if (!logic) {
    GetLog().Error("checkers: the minimax player was asked for a move without a board");
    move = NO_STEP;
    ready = true;
    co_return;
  }
  // The search lasts many frames, so it works on a copy that later changes to the live board
  // cannot reach.
  const Tabletop root = CopyOfTabletop(logic->tabletop);
  candidates = FirstSteps(Player, root);
  for (const Step step : candidates) {
    ValueStates.push_back(std::make_unique<Tree<float>>(0.0f));
    // Stays valid while ValueStates grows, because the vector moves the owning pointers and not
    // the trees.
    Tree<float>* node = ValueStates.back().get();
    Tried tried = TryStep(root, step);
    co_await engine::FrameEnd{};
    if (request != request_) co_return;  // a later request took over
    // The root's plain moves are followed by the opponent's replies at depth 0.
    if (tried.capture) {
      BeginNode(tried.next, 0, 1, step.y, node);
    } else {
      BeginNode(tried.next, 0, -1, -1, node);
    }
    co_await engine::FrameEnd{};
    if (request != request_) co_return;  // a later request took over
  }
  while (routines > 0) {
    disposal_.Run(TREE_NODES_PER_FRAME);
    co_await engine::FrameEnd{};
    if (request != request_) co_return;  // a later request took over
  }
  // All of these routines have ended, so the handles can be dropped without stopping anything.
  searchRoutines_.clear();

  // EvaluateState(tree, true) for every tree, spread over frames.
  float best = -std::numeric_limits<float>::infinity();
  for (const auto& tree : ValueStates) {
    // Children are visited before their parent, so each value read below is already final. A node
    // without children keeps the value it has.
    PostOrderWalk<float> walk(*tree);
    while (!walk.Run(TREE_NODES_PER_FRAME, [](Tree<float>& node, int) {
      if (node.Children().empty()) return;
      float v = -std::numeric_limits<float>::infinity();
      for (const Tree<float>& child : node.Children()) v = std::max(v, child.Value());
      node.SetValue(v);
    })) {
      co_await engine::FrameEnd{};
      if (request != request_) co_return;  // a later request took over
    }
    best = std::max(best, tree->Value());
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    // Exact comparison works here because `best` is a copy of one of these values.
    if (ValueStates[i]->Value() != best) {
      disposal_.Add(std::move(ValueStates[i]));  // freed a little at a time during the next search
      continue;
    }
    // Packs the survivors to the front. `kept` never passes `i`, so no unread entry is
    // overwritten: values 3, 7, 7, 5 move entries 1 and 2 to places 0 and 1, and both lists shrink
    // to two.
    candidates[kept] = candidates[i];
    ValueStates[kept] = std::move(ValueStates[i]);
    ++kept;
  }
  candidates.resize(kept);
  ValueStates.resize(kept);
  if (candidates.empty()) {
    GetLog().Error("checkers: the minimax player found no move for player ", Player);
    move = NO_STEP;
  } else {
    // Steps that share the best value are equally good to the search, so one is drawn at random.
    move = candidates[static_cast<std::size_t>(GetRandom().Range(0, static_cast<int>(candidates.size())))];
  }
  ready = true;
}

}  // namespace sobremesa::checkers
