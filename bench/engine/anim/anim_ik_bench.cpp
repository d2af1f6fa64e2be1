// Per-frame costs of the two seated characters of a match: animating both,
// solving both bodies (a hand reaching over the board, the look-at), and a
// whole headless frame with both.

#include <benchmark/benchmark.h>

#include <array>

#include "engine/anim/animator.hpp"
#include "engine/anim/humanoid_clips.hpp"
#include "engine/anim/humanoid_rig.hpp"
#include "engine/ik/body_solver.hpp"
#include "engine/ik/ik_system.hpp"
#include "engine/ik/interaction.hpp"
#include "engine/ik/look_at_solver.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

// Seats two humanoids on opposite sides of a board in a headless world, then times their
// animation, their IK, both together, or a complete frame. Each benchmark builds its own Table
// before its loop, so scene construction and the first 60 frames stay out of the measurement.
// Player only borrows pointers to what is created in the Table's world, so they must not outlive
// that Table.
struct Player {
  SceneObject* root;
  anim::Animator* animator;
  ik::BodyIkSolver* solver;
  ik::InteractionSystem* interactions;
  ik::LookAtSolver* look;
  ik::InteractionObject* grip;
};

struct Table {
  HeadlessRunner run;
  std::array<Player, 2> players{};
  SceneObject* board = nullptr;

  Table() {
    World& w = run.GetWorld();
    board = &w.Create("board");
    board->SetPosition({0.0f, 0.75f, 0.0f});
    for (int i = 0; i < 2; ++i) {
      Player& p = players[static_cast<std::size_t>(i)];
      p.root = &w.Create(i == 0 ? "near" : "far");
      p.root->SetPosition({0.0f, 0.0f, i == 0 ? -0.45f : 0.45f});
      // The two yaws differ by 180 degrees and the z positions by sign only, which puts the
      // players opposite each other across the board at z = 0.
      p.root->SetEuler({0.0f, i == 0 ? 0.0f : 180.0f, 0.0f});
      anim::BuildHumanoidRig(*p.root, anim::Posture::Seated);
      p.animator = &p.root->Add<anim::Animator>();
      p.animator->SetGraph(anim::SeatedPlayerGraph());
      p.solver = &p.root->Add<ik::BodyIkSolver>();
      p.interactions = &p.root->Add<ik::InteractionSystem>();
      p.look = &p.root->Add<ik::LookAtSolver>();
      p.look->SetTarget(board);
      SceneObject& g = w.Create("grip");
      p.grip = &g.Add<ik::InteractionObject>();
      p.interactions->StartInteraction(ik::Effector::RightHand, *p.grip, false);
      p.animator->FireTrigger("ToPosition");
    }
    // These untimed frames carry the trigger and the interactions started above past their first
    // moments, so a loop does not begin on the setup frame.
    run.RunFrames(60);
  }

  // The grips wander over the board so that every frame solves afresh.
  void MoveGrips(int frame) {
    for (auto& p : players) {
      // Both grips visit the same 10 by 10 grid, spaced 0.05 and centred on the board, repeating
      // after 100 frames. Frame 37 gives row 7 and column 3, hence x = -0.075 and z = 0.125.
      const float row = static_cast<float>(frame % 10);
      const float column = static_cast<float>((frame / 10) % 10);
      p.grip->Object().SetPosition({(column - 4.5f) * 0.05f, 0.78f, (row - 4.5f) * 0.05f});
    }
  }
};

void BM_AnimateTwoCharacters(benchmark::State& state) {
  Table t;
  int frame = 0;
  for (auto _ : state) {
    for (auto& p : t.players) p.animator->Advance(1.0f / 60.0f);
    // A cross-fade now and then, as in a match.
    if (++frame % 120 == 0) {
      // Frame 120 fires Drop and frame 240 fires Take, alternating from there on.
      for (auto& p : t.players) p.animator->FireTrigger(frame % 240 == 0 ? "Take" : "Drop");
    }
  }
}
BENCHMARK(BM_AnimateTwoCharacters)->Unit(benchmark::kMicrosecond);

void BM_IkTwoCharacters(benchmark::State& state) {
  Table t;
  auto& ik = t.run.Ctx().GetService<ik::IkSystem>();
  int frame = 0;
  for (auto _ : state) {
    // Moving the grips and advancing the animators happen off the clock, so only ik.Run is
    // measured; BM_AnimateAndSolveTwoCharacters times all three.
    state.PauseTiming();
    t.MoveGrips(frame++);
    for (auto& p : t.players) p.animator->Advance(1.0f / 60.0f);  // a fresh animated pose to solve on
    state.ResumeTiming();
    ik.Run(1.0f / 60.0f);
  }
}
BENCHMARK(BM_IkTwoCharacters)->Unit(benchmark::kMicrosecond);

void BM_AnimateAndSolveTwoCharacters(benchmark::State& state) {
  Table t;
  auto& ik = t.run.Ctx().GetService<ik::IkSystem>();
  int frame = 0;
  for (auto _ : state) {
    t.MoveGrips(frame++);
    for (auto& p : t.players) p.animator->Advance(1.0f / 60.0f);
    ik.Run(1.0f / 60.0f);
  }
}
BENCHMARK(BM_AnimateAndSolveTwoCharacters)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrameWithTwoCharacters(benchmark::State& state) {
  Table t;
  int frame = 0;
  for (auto _ : state) {
    t.MoveGrips(frame++);
    // Step drives the frame here, in place of explicit Advance and Run calls.
    t.run.Step();
  }
}
BENCHMARK(BM_HeadlessFrameWithTwoCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
