#pragma once
// The minimax checkers player: looks a few moves ahead on copies of the board,
// every node of the search a routine of its own, and plays one of the best
// first steps at random.

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/checkers/evaluation.hpp"
#include "ai/checkers/iai.hpp"
#include "ai/checkers/tree.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"
#include "rules/checkers/cell.hpp"

namespace sobremesa::checkers {

class IA_MinMax : public IAI, public EvaluationWeights {
 public:
  // The depth at which positions are scored.
  std::int32_t AI_MAXPLYLEVEL = 2;
  // The number of search routines (minmax) running.
  std::int32_t routines = 0;
  // One value tree per candidate of the current request, in candidate order.
  std::vector<std::unique_ptr<Tree<float>>> ValueStates;
  // The candidate first steps of the current request (after the request,
  // only the best ones are left).
  std::vector<Step> candidates;
  // The board component of the current request.
  engine::Ref<CheckersLogic> logic;
  // The steps of search work per frame (see FrameBudget).
  FrameBudget budget;

  engine::Routine Process(engine::Ref<CheckersLogic> board) override;

  // One node of the search: the moves of the side to move (Player when
  // signFactor is 1) on `tabletop`, only those of the piece on `eat` while a
  // capture goes on (eat != -1), each tried on a copy and searched by a new
  // routine whose values go under `parent`.
  engine::Routine minmax(Tabletop tabletop, std::int32_t depth, std::int32_t signFactor, std::int32_t eat,
                         Tree<float>* parent);

  // Carries values up: a node with children takes the largest (max) or the
  // smallest of their values, at every level alike.
  static void EvaluateState(Tree<float>& parent, bool max);

  // Tree nodes folded, or freed, per frame at the end and the start of a request.
  static constexpr std::size_t TREE_NODES_PER_FRAME = 2048;

  float Evaluate(const Tabletop& tabletop) const { return EvaluateTabletop(tabletop, Player); }
  static Tabletop Move(std::int32_t from, std::int32_t to, const Tabletop& oldTabletop) {
    return MovedCopy(from, to, oldTabletop);
  }
  static void Eat(Tabletop& tabletop, std::int32_t v);
  static Tabletop CopyOfTabletop(const Tabletop& tabletop) { return tabletop; }

 private:
  // Tries step (a, b) of a node: the board after it, with the captured piece
  // removed, and the routine that searches on from there.
  struct Tried {
    Tabletop next;
    bool capture = false;
  };
  static Tried TryStep(const Tabletop& tabletop, Step step);
  void BeginNode(Tabletop next, std::int32_t depth, std::int32_t signFactor, std::int32_t eat, Tree<float>* parent);
  void StopSearch();
  bool TakeStep();

  std::vector<engine::RoutineHandle> searchRoutines_;
  TreeDisposal<float> disposal_;  // the value trees of the last request
};

}  // namespace sobremesa::checkers
