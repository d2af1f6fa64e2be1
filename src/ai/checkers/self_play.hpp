#pragma once
// Whole checkers games with the computer on both sides, run frame by frame on
// an engine context: what the tests, the benchmarks and the console use to
// drive the computer players without a window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/checkers/checkers_logic.hpp"
#include "ai/checkers/ia_controller.hpp"
#include "ai/checkers/iai.hpp"
#include "engine/core/context.hpp"
#include "rules/checkers/complete_move.hpp"
#include "rules/checkers/position.hpp"

namespace sobremesa::checkers {

// Which player sits in the driver's searching slot.
enum class SearchKind { RANDOM, MINMAX, TREE };

// "random", "minmax" or "tree"; nothing for another name.
std::optional<SearchKind> SearchKindNamed(std::string_view name);
const char* SearchKindName(SearchKind kind);

// A computer seat: a driver with its random player and its searching player
// (with RANDOM the searching slot holds a second random player).
struct ComputerSeat {
  IAController* controller = nullptr;
  IAI* random = nullptr;
  IAI* searching = nullptr;
};

// Builds a seat on a new object named `name`; `depth` is the searching
// player's AI_MAXPLYLEVEL.
ComputerSeat AddComputerSeat(engine::World& world, const std::string& name, SearchKind kind, std::int32_t depth);

// How a position stands for the side to move, judged as the turn controller
// judges it: a draw when neither side can move or neither side has a man
// (only kings are left); otherwise the side to move loses when it cannot
// move. A draw takes precedence over a win.
enum class Outcome { PLAYING, DRAW, PLAYER1_WINS, PLAYER2_WINS };
Outcome JudgePosition(const Tabletop& tabletop, std::int32_t toMove);
bool HasMan(const Tabletop& tabletop, std::int32_t player);

// One computer decision, measured.
struct Decision {
  Step step = NO_STEP;              // the answer, NO_STEP when none came
  bool answered = false;            // from and to were set within the frame cap
  std::int32_t frames = 0;          // frames run until the answer was there
  double cpuSeconds = 0.0;          // CPU time of this thread over the whole decision
  double maxFrameCpuSeconds = 0.0;  // the largest CPU time of a single frame
};

// Asks logic's driver for a step of `turno` (GetIAMove_CO, begun on the
// logic), running frames of `frameTime` on `context` until from and to are
// set or `frameCap` frames have run.
Decision RunDecision(engine::Context& context, float frameTime, CheckersLogic& logic, std::int32_t turno, bool first,
                     std::int32_t frameCap = 1000000);

struct SelfPlayOptions {
  SearchKind player1 = SearchKind::MINMAX;
  SearchKind player2 = SearchKind::TREE;
  std::int32_t depth1 = 2;
  std::int32_t depth2 = 2;
  Position start = OpeningPosition();  // the position and the side to move
  std::int32_t moveCap = 300;          // whole moves after which the game is stopped
  std::int32_t decisionFrameCap = 1000000;
  float frameTime = 1.0f / 60.0f;
};

struct SelfPlayResult {
  Outcome outcome = Outcome::PLAYING;  // PLAYING when stopped by the cap or by a fault
  bool capped = false;                 // the move cap was reached
  std::string fault;                   // an illegal or missing answer; empty when none
  std::vector<CompleteMove> moves;     // the moves played, in order
  Tabletop finalTabletop{};
  std::int64_t frames = 0;
  double maxFrameCpuSeconds = 0.0;
};

// Plays one game on `context` (its world gets a board object and two seats,
// destroyed at the end). After every answer the step is played as the turn
// controller plays it (ControllerMove) and checked against the complete
// moves of the side to move.
SelfPlayResult PlaySelfGame(engine::Context& context, const SelfPlayOptions& options);

}  // namespace sobremesa::checkers
