// Frame-loop costs: a frame with many ticking components and live routines,
// and the cost of resuming one routine.

#include <benchmark/benchmark.h>

#include "engine/core/context.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

struct Spinner : Component {
  float angle = 0.0f;
  void Tick() override {
    angle += 90.0f * FrameTime();
    if (angle > 360.0f) angle -= 360.0f;
  }
};

struct Looper : Component {
  long resumes = 0;
  Routine EveryFrame() {
    while (true) {
      ++resumes;
      co_await NextFrame{};
    }
  }
  Routine EveryFrameEnd() {
    while (true) {
      ++resumes;
      co_await FrameEnd{};
    }
  }
  Routine Sleeper() {
    while (true) {
      ++resumes;
      co_await Seconds{0.05f};
    }
  }
};

// 2,000 ticking components and 1,000 live routines (next frame, end of frame
// and timed waits), one frame per iteration.
void BM_FrameWithComponentsAndRoutines(benchmark::State& state) {
  HeadlessRunner run;
  World& world = run.GetWorld();
  for (int i = 0; i < 2000; ++i) world.Create("spinner").Add<Spinner>();
  auto& looper = world.Create("looper").Add<Looper>();
  for (int i = 0; i < 1000; ++i) {
    switch (i % 3) {
      case 0: looper.Begin(looper.EveryFrame()); break;
      case 1: looper.Begin(looper.EveryFrameEnd()); break;
      default: looper.Begin(looper.Sleeper()); break;
    }
  }
  run.RunFrames(3);
  for (auto _ : state) run.Step();
  state.counters["routines"] = static_cast<double>(run.Ctx().GetRoutines().LiveCount());
  state.counters["components"] = static_cast<double>(world.ComponentCount());
}
BENCHMARK(BM_FrameWithComponentsAndRoutines)->Unit(benchmark::kMicrosecond);

// The cost of resuming one routine: a pass over N routines waiting for the
// next frame, divided by N.
void BM_ResumeRoutine(benchmark::State& state) {
  HeadlessRunner run;
  auto& looper = run.GetWorld().Create("looper").Add<Looper>();
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) looper.Begin(looper.EveryFrameEnd());
  RoutineScheduler& scheduler = run.Ctx().GetRoutines();
  for (auto _ : state) scheduler.ResumeFrameEnd();
  state.SetItemsProcessed(state.iterations() * n);
  benchmark::DoNotOptimize(looper.resumes);
}
BENCHMARK(BM_ResumeRoutine)->Arg(1000)->Arg(10000);

// Beginning a routine (frame allocation, first step, first wait).
void BM_BeginRoutine(benchmark::State& state) {
  HeadlessRunner run;
  auto& looper = run.GetWorld().Create("looper").Add<Looper>();
  for (auto _ : state) {
    RoutineHandle h = looper.Begin(looper.EveryFrameEnd());
    looper.Stop(h);
  }
}
BENCHMARK(BM_BeginRoutine);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
