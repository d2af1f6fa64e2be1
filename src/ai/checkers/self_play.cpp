/*
 * Plays the computer against itself by running engine frames until the driver has written an
 * answer into the board component's from and to. PlaySelfGame judges the position, asks the seat
 * to move through RunDecision, checks the step against the rules, applies it and passes the turn;
 * it ends on a decided position, the move cap or a fault. Times are CPU seconds of the calling
 * thread, so waiting and work on other threads are left out.
 */
#include "ai/checkers/self_play.hpp"

#include <time.h>

#include <algorithm>
#include <sstream>

#include "ai/checkers/ia_min_max.hpp"
#include "ai/checkers/ia_random.hpp"
#include "ai/checkers/ia_tree.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/world.hpp"
#include "rules/checkers/move_generation.hpp"
#include "rules/checkers/notation.hpp"

namespace sobremesa::checkers {

namespace {

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

std::optional<SearchKind> SearchKindNamed(std::string_view name) {
  if (name == "random") return SearchKind::RANDOM;
  if (name == "minmax") return SearchKind::MINMAX;
  if (name == "tree") return SearchKind::TREE;
  return std::nullopt;
}

const char* SearchKindName(SearchKind kind) {
  switch (kind) {
    case SearchKind::RANDOM:
      return "random";
    case SearchKind::MINMAX:
      return "minmax";
    case SearchKind::TREE:
      return "tree";
  }
  return "?";
}

// The controller's `tree` slot takes the searching player of whatever kind; `depth` has no effect
// for RANDOM. The seat only points at components that live on the new object, so it must not be
// used once that object is destroyed.
ComputerSeat AddComputerSeat(engine::World& world, const std::string& name, SearchKind kind, std::int32_t depth) {
  engine::SceneObject& object = world.Create(name);
  ComputerSeat seat;
  seat.controller = &object.Add<IAController>();
  seat.random = &object.Add<IA_Random>();
  switch (kind) {
    case SearchKind::RANDOM:
      seat.searching = &object.Add<IA_Random>();
      break;
    case SearchKind::MINMAX: {
      auto& player = object.Add<IA_MinMax>();
      player.AI_MAXPLYLEVEL = depth;
      seat.searching = &player;
      break;
    }
    case SearchKind::TREE: {
      auto& player = object.Add<IA_Tree>();
      player.AI_MAXPLYLEVEL = depth;
      seat.searching = &player;
      break;
    }
  }
  seat.controller->random = seat.random;
  seat.controller->tree = seat.searching;
  return seat;
}

bool HasMan(const Tabletop& tabletop, std::int32_t player) {
  for (const auto& row : tabletop) {
    for (const Cell& cell : row) {
      if (cell.valid && cell.player == player && !cell.king) return true;
    }
  }
  return false;
}

// The order of the tests decides: a stuck side to move in a position with only kings gets a draw,
// because that test comes before the win. With a man left and player 1 able to move, a stuck
// player 2 gives PLAYER1_WINS.
Outcome JudgePosition(const Tabletop& tabletop, std::int32_t toMove) {
  const bool moverStuck = GetFichasToMove(toMove, tabletop).empty();
  const bool otherStuck = GetFichasToMove(Opponent(toMove), tabletop).empty();
  if (moverStuck && otherStuck) return Outcome::DRAW;
  if (!HasMan(tabletop, 1) && !HasMan(tabletop, 2)) return Outcome::DRAW;
  if (moverStuck) return toMove == 2 ? Outcome::PLAYER1_WINS : Outcome::PLAYER2_WINS;
  return Outcome::PLAYING;
}

Decision RunDecision(engine::Context& context, float frameTime, CheckersLogic& logic, std::int32_t turno, bool first,
                     std::int32_t frameCap) {
  Decision decision;
  // Cleared before Begin, whose first steps run at once: clearing afterwards could wipe out an
  // answer, and not clearing would let the previous one pass for new.
  logic.from = -1;
  logic.to = -1;
  const double start = ThreadCpuSeconds();
  logic.Begin(logic.GetIAMove_CO(turno, first));
  decision.maxFrameCpuSeconds = ThreadCpuSeconds() - start;  // the first steps run at once
  // An answer given within Begin leaves frames at 0; one that arrives in the last frame allowed
  // still counts, as `answered` looks at from and to again.
  while ((logic.from == -1 || logic.to == -1) && decision.frames < frameCap) {
    const double before = ThreadCpuSeconds();
    context.Frame(frameTime);
    decision.maxFrameCpuSeconds = std::max(decision.maxFrameCpuSeconds, ThreadCpuSeconds() - before);
    ++decision.frames;
  }
  decision.cpuSeconds = ThreadCpuSeconds() - start;
  decision.answered = logic.from != -1 && logic.to != -1;
  if (decision.answered) decision.step = Step{logic.from, logic.to};
  return decision;
}

SelfPlayResult PlaySelfGame(engine::Context& context, const SelfPlayOptions& options) {
  SelfPlayResult result;
  engine::World& world = context.GetWorld();
  engine::SceneObject& table = world.Create("self-play board");
  CheckersLogic& logic = table.Add<CheckersLogic>();
  logic.LoadTabletop(options.start.tabletop);
  const ComputerSeat seats[2] = {AddComputerSeat(world, "self-play player 1", options.player1, options.depth1),
                                 AddComputerSeat(world, "self-play player 2", options.player2, options.depth2)};
  // Anything but 2 becomes 1, which keeps seats[turno - 1] within its two entries.
  std::int32_t turno = options.start.turno == 2 ? 2 : 1;

  while (true) {
    // Judged before the cap is tested, so a game decided by its last allowed move gets its outcome
    // and not `capped`.
    result.outcome = JudgePosition(logic.tabletop, turno);
    if (result.outcome != Outcome::PLAYING) break;
    if (static_cast<std::int32_t>(result.moves.size()) >= options.moveCap) {
      result.capped = true;
      break;
    }
    logic.IA = seats[turno - 1].controller;
    const Decision decision = RunDecision(context, options.frameTime, logic, turno, true, options.decisionFrameCap);
    result.frames += decision.frames;
    result.maxFrameCpuSeconds = std::max(result.maxFrameCpuSeconds, decision.maxFrameCpuSeconds);
    std::ostringstream where;
    where << "move " << result.moves.size() + 1 << " of player " << turno << " in "
          << WritePosition(Position{logic.tabletop, turno});
    if (!decision.answered) {
      result.fault = "no answer within the frame cap at " + where.str();
      break;
    }
    const std::optional<CompleteMove> played = ControllerMove(decision.step.x, decision.step.y, logic.tabletop);
    // The has_value test has to come first, since the next one dereferences `played`.
    if (!played.has_value() || !IsLegal(*played, turno, logic.tabletop) ||
        logic.GetCelda(decision.step.x).player != turno) {
      std::ostringstream fault;
      fault << "illegal step " << decision.step.x << "->" << decision.step.y << " at " << where.str();
      result.fault = fault.str();
      break;
    }
    ApplyMove(static_cast<CheckersBoard&>(logic), *played);
    result.moves.push_back(*played);
    turno = Opponent(turno);
  }
  // Copied while the board object still exists; Destroy and the closing frame below remove it.
  result.finalTabletop = logic.tabletop;
  world.Destroy(table);
  for (const ComputerSeat& seat : seats) world.Destroy(seat.controller->Object());
  context.Frame(options.frameTime);  // destruction happens at the end of a frame
  return result;
}

}  // namespace sobremesa::checkers
