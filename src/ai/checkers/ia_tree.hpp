#pragma once
// The tree-search checkers player: a tree of the computer's own consecutive
// moves (the opponent is not moved), scored at the bottom, carried up by
// alternating maximum and minimum. Every node is a routine; captures are
// followed through the shared lists toRemove and aux.

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/checkers/evaluation.hpp"
#include "ai/checkers/iai.hpp"
#include "ai/checkers/tree.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "rules/checkers/cell.hpp"
#include "rules/checkers/move_generation.hpp"

namespace sobremesa::checkers {

class IA_Tree : public IAI, public EvaluationWeights {
 public:
  // A capture sequence cannot take more pieces than a side has; a chain of
  // capture nodes this long is counted as a level whatever happens to the
  // shared lists.
  static constexpr std::size_t MAX_CAPTURE_CHAIN = 20;

  // The level at which positions are scored.
  std::int32_t AI_MAXPLYLEVEL = 2;
  // The tree of the current request: moves (x square, y destination, z capture
  // marker, w score); the root holds (0, 0, 0, 0).
  std::unique_ptr<Tree<engine::Vec4>> gameTree;
  engine::Ref<CheckersLogic> logic;
  // The number of search routines (CalculateChildMoves) running.
  std::int32_t routinecounter = 0;
  // The first moves that share the best score.
  std::vector<engine::Vec4> bestmoves;
  // Opponent pieces taken in the capture sequences being followed, not yet
  // removed from a board copy; shared by every routine and kept between
  // requests.
  SquareList toRemove;
  // The pieces takeable by the move a routine is examining (shared scratch).
  SquareList aux;
  // The steps of search work per frame (see FrameBudget).
  FrameBudget budget;

  engine::Routine Process(engine::Ref<CheckersLogic> board) override;

  // The node `branch`, whose move is `nodeMove`, on the copy `tabletop` taken
  // before that move. `chain` holds the pieces taken by the capture nodes
  // just above this one (this branch's own sequence): toRemove is shared and
  // may be cleared by any routine, so the branch keeps its own record too,
  // which stops a sequence from jumping its own pieces again.
  engine::Routine CalculateChildMoves(std::int32_t recursionLevel, Tree<engine::Vec4>* branch, engine::Vec4 nodeMove,
                                      Tabletop tabletop, SquareList chain = {});

  // Sets w of the branch to the evaluation of `tabletop` for Player.
  void Evaluate(Tree<engine::Vec4>& branch, const Tabletop& tabletop) const;
  // Carries scores up, maximum and minimum alternating by level.
  static float UpdateTree(Tree<engine::Vec4>& branch, bool max);
  // The step to play: among the first moves of the best score, one drawn from
  // the half-open range [0, count - 1). NO_STEP when there is no first move.
  Step SumTreeMoves(const engine::Ref<CheckersLogic>& board);

  // Tree nodes scored, or freed, per frame at the end and the start of a request.
  static constexpr std::size_t TREE_NODES_PER_FRAME = 2048;

  static Tabletop Move(std::int32_t from, std::int32_t to, const Tabletop& oldTabletop) {
    return MovedCopy(from, to, oldTabletop);
  }
  static void Eat(Tabletop& tabletop, std::int32_t v);
  static Tabletop CopyOfTabletop(const Tabletop& tabletop) { return tabletop; }

 private:
  // The moves of Player on `tabletop` with the pieces of toRemove and `chain` taken.
  std::vector<engine::Vec4> ListMoves(const Tabletop& tabletop, const SquareList& chain) const;
  // The entries of toRemove and `chain` that hold an opponent piece on `tabletop`.
  SquareList TakenOn(const Tabletop& tabletop, const SquareList& chain) const;
  float CaptureMarker(std::int32_t square) const;
  // SumTreeMoves once the scores have been carried up to the root's w.
  Step PickBest();
  void StopSearch();
  bool TakeStep();

  std::vector<engine::RoutineHandle> searchRoutines_;
  TreeDisposal<engine::Vec4> disposal_;  // the tree of the last request
};

}  // namespace sobremesa::checkers
