// Building the navigation mesh of a room, and a frame of two walking agents.

#include <benchmark/benchmark.h>

#include "engine/core/context.hpp"
#include "engine/nav/nav_agent.hpp"
#include "engine/nav/nav_mesh.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

// A 20 × 14 m room with two game tables, a sofa and a few chairs.
void BuildRoom(World& world) {
  SceneObject& floor = world.Create("floor");
  floor.SetPosition({0, -0.1f, 0});
  floor.Add<NavSurface>().SetBox({20, 0.2f, 14});
  const Vec3 obstacles[][2] = {
      {{-5, 0.4f, 2}, {2, 0.8f, 1.2f}}, {{5, 0.4f, 2}, {1.5f, 0.8f, 1.5f}},
      {{0, 0.45f, -5}, {4, 0.9f, 1}},   {{-6, 0.5f, 0}, {0.5f, 1, 0.5f}},
      {{-4, 0.5f, 0}, {0.5f, 1, 0.5f}}, {{5, 0.5f, 4}, {0.5f, 1, 0.5f}},
      {{5, 0.5f, 0}, {0.5f, 1, 0.5f}},  {{8, 1, -6}, {1, 2, 1}},
  };
  for (const auto& o : obstacles) {
    SceneObject& obstacle = world.Create("obstacle");
    obstacle.SetPosition(o[0]);
    auto& surface = obstacle.Add<NavSurface>();
    surface.SetBox(o[1]);
    surface.SetWalkable(false);
  }
}

void BM_BuildRoomMesh(benchmark::State& state) {
  HeadlessRunner run;
  BuildRoom(run.GetWorld());
  NavMesh& mesh = run.Ctx().GetService<NavMesh>();
  for (auto _ : state) benchmark::DoNotOptimize(mesh.Build());
  state.counters["polygons"] = static_cast<double>(mesh.PolygonCount());
}
BENCHMARK(BM_BuildRoomMesh)->Unit(benchmark::kMillisecond);

// One frame (1/60 s) with two agents walking between the room's corners.
void BM_FrameWithTwoWalkingAgents(benchmark::State& state) {
  HeadlessRunner run;
  BuildRoom(run.GetWorld());
  std::vector<NavAgent*> agents;
  for (float x : {-8.0f, 8.0f}) {
    SceneObject& o = run.GetWorld().Create("agent");
    o.SetPosition({x, 0, -5});
    agents.push_back(&o.Add<NavAgent>());
  }
  run.Step();
  const Vec3 goals[] = {{-8, 0, 5}, {8, 0, 5}, {8, 0, -5}, {-8, 0, -5}};
  int next = 0;
  for (auto _ : state) {
    for (NavAgent* a : agents) {
      if (!a->PathPending() && a->RemainingDistance() < 0.1f) a->SetDestination(goals[next++ % 4]);
    }
    run.Step();
  }
}
BENCHMARK(BM_FrameWithTwoWalkingAgents)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
