/*
 * Grows a tree of moves with one routine per node, waits until the count of running routines is
 * back at zero, then folds the scores to the root and draws a step among the equal best. Each
 * routine works on its own board copy and adds children only under its own node, while toRemove,
 * aux, the budget and the counter are common to them. A new request stops the old routines before
 * it gives up their tree, because they hold pointers into it.
 */
#include "ai/checkers/ia_tree.hpp"

#include <limits>

#include "ai/checkers/checkers_logic.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "rules/checkers/checkers_board.hpp"
#include "rules/checkers/complete_move.hpp"

namespace sobremesa::checkers {

void IA_Tree::Eat(Tabletop& tabletop, std::int32_t v) { RemoveFicha(tabletop, v); }

void IA_Tree::Evaluate(Tree<engine::Vec4>& branch, const Tabletop& tabletop) const {
  branch.Value().w = EvaluateTabletop(tabletop, Player);
}

// A childless node hands back its own w; a node with children has its w overwritten. Children
// worth 3 and 5 under a minimum node give 3, and a sibling worth 4 then makes the maximum node
// above them 4.
float IA_Tree::UpdateTree(Tree<engine::Vec4>& branch, bool max) {
  if (branch.Children().empty()) return branch.Value().w;
  float v = max ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  for (Tree<engine::Vec4>& child : branch.Children()) {
    const float r = UpdateTree(child, !max);
    v = max ? std::max(v, r) : std::min(v, r);
  }
  branch.Value().w = v;
  return v;
}

Step IA_Tree::SumTreeMoves(const engine::Ref<CheckersLogic>& /*board*/) {
  if (!gameTree) return NO_STEP;
  UpdateTree(*gameTree, true);
  return PickBest();
}

Step IA_Tree::PickBest() {
  bestmoves.clear();
  if (!gameTree) return NO_STEP;
  const float a = gameTree->Value().w;
  for (const Tree<engine::Vec4>& c : gameTree->Children()) {
    // Exact comparison works because the root's w was copied unchanged from one of these children.
    if (c.Value().w == a) bestmoves.push_back(c.Value());
  }
  if (bestmoves.empty()) return NO_STEP;
  // The half-open range [0, count - 1): the last of several best moves is
  // never drawn; a single one is index 0.
  const int k = GetRandom().Range(0, static_cast<int>(bestmoves.size()) - 1);
  const engine::Vec4& chosen = bestmoves[static_cast<std::size_t>(k)];
  return Step{static_cast<int>(chosen.x), static_cast<int>(chosen.y)};
}

// toRemove is filled by routines working on different copies, so an entry may name a square that
// holds no opponent piece on this one; such entries are dropped, and a square found in both lists
// is kept once.
SquareList IA_Tree::TakenOn(const Tabletop& tabletop, const SquareList& chain) const {
  SquareList taken;
  for (const SquareList* list : {&toRemove, &chain}) {
    for (const std::int32_t t : *list) {
      if (HoldsOpponent(tabletop, t, Player) && !taken.contains(t)) taken.push_back(t);
    }
  }
  return taken;
}

// Reads the live board, not the search's copy. With two entries in toRemove the result is 3 for a
// square Player holds there and -1 for another; with none it is 1.
float IA_Tree::CaptureMarker(std::int32_t square) const {
  const bool own = logic && logic->GetCelda(square).player == Player;
  return 1.0f + (own ? 1.0f : -1.0f) * static_cast<float>(toRemove.size());
}

std::vector<engine::Vec4> IA_Tree::ListMoves(const Tabletop& tabletop, const SquareList& chain) const {
  std::vector<engine::Vec4> listed;
  const SquareList taken = TakenOn(tabletop, chain);
  for (const std::int32_t g : GetFichasToMove(Player, tabletop)) {
    const Cell& cell = At(tabletop, g);
    SquareList addeds = taken;
    const std::int32_t n = EatensCount(cell, g / TAM, g % TAM, addeds, tabletop, 0, 0);
    // While a sequence is being followed, plain moves are not listed.
    if (n == 0 && (!toRemove.empty() || !chain.empty())) continue;
    const float z = n == 0 ? 0.0f : CaptureMarker(g);
    for (const std::int32_t f : Moves(cell, g / TAM, g % TAM, addeds, false, tabletop, 0, 0)) {
      listed.emplace_back(static_cast<float>(g), static_cast<float>(f), z, 0.0f);
    }
  }
  return listed;
}

bool IA_Tree::TakeStep() { return budget.Take(GetClock().FrameCount()); }

void IA_Tree::StopSearch() {
  for (const engine::RoutineHandle handle : searchRoutines_) Stop(handle);
  searchRoutines_.clear();
}

// Board, move and chain come by value because the routine outlives the loop that began it. With
// AI_MAXPLYLEVEL 2 and plain moves, level 0 makes the first move, level 1 the second, and level 2
// scores the board holding both. The count goes up before the first wait and down only after the
// children are begun, so it stays above zero while a branch is still growing.
engine::Routine IA_Tree::CalculateChildMoves(std::int32_t recursionLevel, Tree<engine::Vec4>* branch,
                                             engine::Vec4 nodeMove, Tabletop tabletop, SquareList chain) {
  ++routinecounter;
  co_await engine::FrameEnd{};
  while (!TakeStep()) co_await engine::FrameEnd{};
  if (recursionLevel >= AI_MAXPLYLEVEL) {
    Evaluate(*branch, tabletop);  // the board before this node's own move
  } else {
    const std::int32_t a = static_cast<std::int32_t>(nodeMove.x);
    const std::int32_t b = static_cast<std::int32_t>(nodeMove.y);
    const Cell cell = At(tabletop, a);
    SquareList none;
    // aux is shared, so it is filled, trimmed and tested without a wait in between; a wait here
    // would let another routine overwrite it.
    aux = Eatens(cell, a / TAM, a % TAM, none, true, tabletop, 0, 0);
    for (const std::int32_t t : toRemove) aux.remove(t);
    std::int32_t childLevel = recursionLevel + 1;
    // The piece jumped on the way to b (a listed capture always jumps one).
    const std::int32_t taken = CapturedOnStep(a, b, tabletop);
    if (!aux.empty() && HoldsOpponent(tabletop, taken, cell.player) && chain.size() < MAX_CAPTURE_CHAIN) {
      // A capture in a sequence the search follows: the piece is taken
      // (removed from a copy later) and the capture does not count as a level.
      if (!toRemove.contains(taken)) toRemove.push_back(taken);
      if (!chain.contains(taken)) chain.push_back(taken);
      // Two captures followed by a plain move count as one level: the nodes run at 0, 0 and 0, and
      // the next one at 1. Levels alone would not bound such a path, hence the chain limit in the
      // test above.
      childLevel = recursionLevel;
    } else {
      // A plain move, or the end of a sequence: the pieces taken go now.
      for (const SquareList* list : {&toRemove, &chain}) {
        for (const std::int32_t t : *list) {
          if (HoldsOpponent(tabletop, t, Player)) Eat(tabletop, t);
        }
      }
      toRemove.clear();
      chain.clear();
    }
    tabletop = Move(a, b, tabletop);
    const std::vector<engine::Vec4> next = ListMoves(tabletop, chain);
    for (const engine::Vec4& mv : next) {
      co_await engine::FrameEnd{};
      while (!TakeStep()) co_await engine::FrameEnd{};
      Tree<engine::Vec4>& child = branch->AddChild(mv);
      searchRoutines_.push_back(Begin(CalculateChildMoves(childLevel, &child, mv, CopyOfTabletop(tabletop), chain)));
      co_await engine::FrameEnd{};
    }
  }
  co_await engine::FrameEnd{};
  --routinecounter;
}

engine::Routine IA_Tree::Process(engine::Ref<CheckersLogic> board) {
  const std::uint32_t request = ++request_;
  StopSearch();  // what an abandoned request may have left running
  logic = board;
  GetLog().Info("tree");
  // Stopped routines do not reach their decrement, so the count restarts from zero.
  routinecounter = 0;
  disposal_.Add(std::move(gameTree));
  gameTree = std::make_unique<Tree<engine::Vec4>>(engine::Vec4(0.0f));
  if (!logic) {
    GetLog().Error("checkers: the tree-search player was asked for a move without a board");
    move = NO_STEP;
    ready = true;
    co_return;
  }
  std::vector<engine::Vec4> first;
  for (const std::int32_t d : logic->GetFichasToMove(Player, &logic->tabletop)) {
    const Cell cell = logic->GetCelda(d);
    SquareList none;
    const std::int32_t n = logic->EatensCount(cell, d / TAM, d % TAM, none, &logic->tabletop, 0, 0);
    const float z = n == 0 ? 0.0f : CaptureMarker(d);
    for (const std::int32_t f : logic->Moves(cell, d / TAM, d % TAM, none, false, &logic->tabletop, 0, 0)) {
      first.emplace_back(static_cast<float>(d), static_cast<float>(f), z, 0.0f);
    }
  }
  for (const engine::Vec4& v : first) {
    if (!logic) break;
    Tree<engine::Vec4>& child = gameTree->AddChild(v);
    searchRoutines_.push_back(Begin(CalculateChildMoves(0, &child, v, CopyOfTabletop(logic->tabletop))));
    co_await engine::FrameEnd{};
    if (request != request_) co_return;  // a later request took over
  }
  // The fold below needs a tree that no longer grows and has its scores written, so it waits for
  // the last routine; old trees are freed meanwhile.
  while (routinecounter > 0) {
    disposal_.Run(TREE_NODES_PER_FRAME);
    co_await engine::FrameEnd{};
    if (request != request_) co_return;  // a later request took over
  }
  searchRoutines_.clear();
  // SumTreeMoves: UpdateTree(gameTree, true) spread over frames, then the pick.
  PostOrderWalk<engine::Vec4> walk(*gameTree);
  while (!walk.Run(TREE_NODES_PER_FRAME, [](Tree<engine::Vec4>& node, int depth) {
    if (node.Children().empty()) return;
    // Even depths take the maximum, as UpdateTree does when started at the root with true;
    // post-order makes the children's w final by then.
    const bool max = depth % 2 == 0;
    float v = max ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    for (const Tree<engine::Vec4>& child : node.Children()) {
      v = max ? std::max(v, child.Value().w) : std::min(v, child.Value().w);
    }
    node.Value().w = v;
  })) {
    co_await engine::FrameEnd{};
    // The later request has moved this tree to disposal_, so the walk must not be resumed.
    if (request != request_) co_return;  // a later request took over
  }
  move = PickBest();
  if (move == NO_STEP) GetLog().Error("checkers: the tree-search player found no move for player ", Player);
  ready = true;
}

}  // namespace sobremesa::checkers
