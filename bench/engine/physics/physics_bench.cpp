// One physics step of a Connect Four table: a table top, the board's frame
// and 42 pieces, first falling and then at rest in the columns.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/context.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

// As the game's pieces do: on the first touch of the table or another piece
// the piece turns kinematic and is put exactly one piece-height above it.
struct SettleOnContact : Component {
  void OnContact(const Contact& contact) override {
    auto* body = Object().Find<RigidBody>();
    if (body->IsKinematic()) return;
    body->SetKinematic(true);
    Vec3 p = Object().Position();
    p.y = contact.OtherObject().Position().y + (contact.other.CompareTag("Floor") ? 0.095f : 0.09f);
    Object().SetPosition(p);
  }
};

void BuildTable(World& world, bool settle) {
  SceneObject& table = world.Create("table");
  table.SetTag("Floor");
  table.SetPosition({0, -0.05f, 0});
  table.Add<BoxCollider>().SetSize({2, 0.1f, 1.2f});
  // The grid's walls between the seven columns, and its front and back.
  for (int c = 0; c <= 7; ++c) {
    SceneObject& wall = world.Create("wall");
    wall.SetPosition({-0.35f + 0.1f * static_cast<float>(c), 0.35f, 0});
    wall.Add<BoxCollider>().SetSize({0.01f, 0.7f, 0.08f});
  }
  for (float z : {-0.04f, 0.04f}) {
    SceneObject& face = world.Create("face");
    face.SetPosition({0, 0.35f, z});
    face.Add<BoxCollider>().SetSize({0.72f, 0.7f, 0.005f});
  }
  for (int c = 0; c < 7; ++c) {
    for (int r = 0; r < 6; ++r) {
      SceneObject& piece = world.Create("piece");
      piece.SetTag("Ficha");
      piece.SetPosition({-0.3f + 0.1f * static_cast<float>(c), 0.05f + 0.1f * static_cast<float>(r) + 0.5f, 0});
      auto& body = piece.Add<RigidBody>();
      body.SetMass(0.02f);
      body.SetFreezeRotation(true);
      auto& capsule = piece.Add<CapsuleCollider>();
      capsule.SetRadius(0.035f);
      capsule.SetHeight(0.09f);
      capsule.SetAxis(CapsuleAxis::Y);
      if (settle) piece.Add<SettleOnContact>();
    }
  }
}

// Each iteration is one step; every 50 steps (a second of falling and
// landing) the table is built afresh, outside the timing.
void StepFromTheStart(benchmark::State& state, bool settle) {
  std::unique_ptr<HeadlessRunner> run;
  int steps = 0;
  for (auto _ : state) {
    if (steps % 50 == 0) {
      state.PauseTiming();
      run.reset();
      run = std::make_unique<HeadlessRunner>();
      BuildTable(run->GetWorld(), settle);
      state.ResumeTiming();
    }
    run->Ctx().GetService<PhysicsWorld>().Step();
    ++steps;
  }
}

// The game's case: the pieces settle as they land.
void BM_StepPiecesLandingAndSettling(benchmark::State& state) { StepFromTheStart(state, true); }
BENCHMARK(BM_StepPiecesLandingAndSettling)->Unit(benchmark::kMicrosecond);

// The worst case: 42 free pieces tumbling into the grid together.
void BM_StepFreePiecesFalling(benchmark::State& state) { StepFromTheStart(state, false); }
BENCHMARK(BM_StepFreePiecesFalling)->Unit(benchmark::kMicrosecond);

// A full board, every piece settled.
void BM_StepFullBoardSettled(benchmark::State& state) {
  HeadlessRunner run;
  BuildTable(run.GetWorld(), true);
  PhysicsWorld& physics = run.Ctx().GetService<PhysicsWorld>();
  for (int i = 0; i < 100; ++i) physics.Step();
  int kinematic = 0;
  for (RigidBody* b : run.GetWorld().FindAll<RigidBody>()) kinematic += b->IsKinematic() ? 1 : 0;
  state.counters["settled"] = kinematic;
  for (auto _ : state) physics.Step();
}
BENCHMARK(BM_StepFullBoardSettled)->Unit(benchmark::kMicrosecond);

// A match's case: a full board with one piece falling into it at a time
// (the top piece of the first column is lifted and let go every 40 steps).
void BM_StepOnePieceFallingOntoFullBoard(benchmark::State& state) {
  HeadlessRunner run;
  BuildTable(run.GetWorld(), true);
  PhysicsWorld& physics = run.Ctx().GetService<PhysicsWorld>();
  for (int i = 0; i < 100; ++i) physics.Step();
  RigidBody* top = nullptr;
  for (RigidBody* b : run.GetWorld().FindAll<RigidBody>()) {
    if (b->Object().Position().x < -0.29f && (!top || b->Object().Position().y > top->Object().Position().y)) top = b;
  }
  int steps = 0;
  for (auto _ : state) {
    if (steps++ % 40 == 0) {
      state.PauseTiming();
      top->Object().SetPosition({-0.3f, 0.9f, 0});
      top->SetKinematic(false);
      state.ResumeTiming();
    }
    physics.Step();
  }
}
BENCHMARK(BM_StepOnePieceFallingOntoFullBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
