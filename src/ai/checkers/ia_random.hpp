#pragma once
// The random checkers player: a legal first step drawn uniformly, never the
// exact reversal of the step it holds.

#include <vector>

#include "ai/checkers/iai.hpp"

namespace sobremesa::checkers {

class IA_Random : public IAI {
 public:
  // The candidate steps of the current request.
  std::vector<Step> moves;

  // One frame per movable piece and one more. When the reversal rule would
  // leave no candidate (the only legal step is the reversal of the held one),
  // the reversal is played: a legal move is always better than none.
  engine::Routine Process(engine::Ref<CheckersLogic> board) override;
};

}  // namespace sobremesa::checkers
