// One computer decision of the checkers players, asked through the board
// component as the turn controller asks (GetIAMove_CO with `first` set, so
// the searching player answers): the frames it is spread over, its CPU time,
// and the largest CPU time of any single frame. The search is spread over
// frames to keep each one smooth: the target is under 2 ms per frame on one
// core, at the default depth.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "ai/checkers/checkers_logic.hpp"
#include "ai/checkers/ia_controller.hpp"
#include "ai/checkers/self_play.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "rules/checkers/notation.hpp"

namespace {

using namespace sobremesa::checkers;

// The opening, and a crowded middle game reached in self-play (17 against 18 pieces,
// Black to move with 15 moves and no capture due).
const char* const OPENING = "B:W31-50:B1-20";
const char* const MIDDLE =
    "B:W24,26,29,30,34,35,36,37,38,41,42,43,46,47,48,49,50:B1,2,3,4,5,8,11,12,13,14,15,16,17,18,20,21,25,28";

void Decision(benchmark::State& state, const char* fen, SearchKind kind) {
  const auto position = ReadPosition(fen);
  if (!position) {
    state.SkipWithError(position.error().c_str());
    return;
  }
  engine::HeadlessRunner run;
  CheckersLogic& logic = run.GetWorld().Create("board").Add<CheckersLogic>();
  logic.LoadTabletop(position.value().tabletop);
  const ComputerSeat seat = AddComputerSeat(run.GetWorld(), "computer", kind, 2);
  logic.IA = seat.controller;
  double maxFrame = 0.0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    seat.controller->lastMoves.clear();  // the same position each time: no repetition fallback
    const sobremesa::checkers::Decision decision =
        RunDecision(run.Ctx(), run.FrameTime(), logic, position.value().turno, true);
    if (!decision.answered) {
      state.SkipWithError("no answer");
      return;
    }
    frames += decision.frames;
    maxFrame = std::max(maxFrame, decision.maxFrameCpuSeconds);
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["max_frame_ms"] = maxFrame * 1e3;
}

BENCHMARK_CAPTURE(Decision, MinMaxOpening, OPENING, SearchKind::MINMAX)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decision, TreeOpening, OPENING, SearchKind::TREE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decision, MinMaxMiddleGame, MIDDLE, SearchKind::MINMAX)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decision, TreeMiddleGame, MIDDLE, SearchKind::TREE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decision, RandomOpening, OPENING, SearchKind::RANDOM)->Unit(benchmark::kMillisecond);

// Whole games, minimax against tree search, with the largest frame of any
// decision: a wider sample of positions than the two above.
void SelfPlayGame(benchmark::State& state) {
  double maxFrame = 0.0;
  std::int64_t frames = 0;
  std::int64_t moves = 0;
  std::uint64_t seed = 1;
  for (auto _ : state) {
    engine::HeadlessOptions options;
    options.seed = seed++;
    engine::HeadlessRunner run(options);
    const SelfPlayResult result = PlaySelfGame(run.Ctx(), SelfPlayOptions{});
    frames += result.frames;
    moves += static_cast<std::int64_t>(result.moves.size());
    maxFrame = std::max(maxFrame, result.maxFrameCpuSeconds);
  }
  state.counters["frames_per_move"] = frames / static_cast<double>(std::max<std::int64_t>(moves, 1));
  state.counters["moves"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kAvgIterations);
  state.counters["max_frame_ms"] = maxFrame * 1e3;
}
BENCHMARK(SelfPlayGame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
