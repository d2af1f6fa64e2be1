#pragma once
// What every checkers computer player offers the driver (IAController).

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace sobremesa::checkers {

class CheckersLogic;

// A move step as the computer players deliver it: x = square of the piece,
// y = its destination (for a capture, its first landing square).
using Step = engine::IVec2;

// The answer of a player that could not find any move.
inline constexpr Step NO_STEP{-1, -1};

class IAI : public engine::Component {
 public:
  // The player (1 or 2) to move for; set by the driver before each request.
  std::int32_t Player = 2;
  // False while a request is worked on; set last, once `move` holds the answer.
  bool ready = false;
  // The answer; between requests the last move the driver played.
  Step move{0, 0};

  // Computes a move for Player on the live board of `board`, spread over
  // frames; sets `move` and then `ready`. Begin it on this component. The live
  // board is read (and copied), never changed.
  virtual engine::Routine Process(engine::Ref<CheckersLogic> board) = 0;

 protected:
  // Counts the requests begun; a request that sees a later one begun ends
  // without answering (the later one answers).
  std::uint32_t request_ = 0;
};

// The work budget of a search spread over frames: each node routine takes a
// step of the budget before each piece of work (listing moves, trying a move,
// scoring a position) and waits for the next frame's end when this frame's
// steps are used up. Every routine still advances at most one step per wait;
// the budget only keeps a frame with very many live routines (positions with
// several kings) from doing all of their work at once.
class FrameBudget {
 public:
  // Steps a frame may take; 0 means no limit.
  std::int32_t stepsPerFrame = 160;

  // True (and one step taken) when the frame `frame` has steps left.
  bool Take(std::uint64_t frame) {
    if (frame != frame_) {
      frame_ = frame;
      taken_ = 0;
    }
    if (stepsPerFrame > 0 && taken_ >= stepsPerFrame) return false;
    ++taken_;
    return true;
  }

 private:
  std::uint64_t frame_ = ~std::uint64_t{0};
  std::int32_t taken_ = 0;
};

}  // namespace sobremesa::checkers
