#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

struct Marker : Component {
  std::vector<std::string>* trace = nullptr;
  void Tick() override { trace->push_back("tick"); }
  void LateTick() override { trace->push_back("late"); }
};

// Every module hook runs once per frame (the physics ones once per step) at
// its place between the component ticks.
TEST(FrameHookTest, HooksRunAtTheirPlaceInTheFrame) {
  std::vector<std::string> trace;
  HeadlessRunner run;
  run.SetFrameTime(0.02f);  // exactly one physics step per frame
  Context& ctx = run.Ctx();
  const std::vector<std::pair<FrameHook, std::string>> hooks = {
      {FrameHook::Audio, "audio"},         {FrameHook::Render, "render"},
      {FrameHook::InverseKinematics, "ik"}, {FrameHook::Animation, "animation"},
      {FrameHook::Navigation, "navigation"}, {FrameHook::PhysicsEvents, "events"},
      {FrameHook::PhysicsWorldStep, "step"}, {FrameHook::InputEvents, "input"}};
  for (const auto& [hook, name] : hooks) {
    ctx.AddHook(hook, [&trace, label = name] { trace.push_back(label); });
  }
  run.GetWorld().Create("m").Add<Marker>().trace = &trace;
  run.Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"input", "step", "events", "tick", "navigation", "animation", "ik", "late",
                                             "render", "audio"}));
}

}  // namespace
}  // namespace engine
