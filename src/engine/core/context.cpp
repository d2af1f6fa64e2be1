#include "engine/core/context.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>

namespace engine {

namespace {
constexpr int MAX_STEPS_PER_FRAME = 8;  // a long stall drops the physics backlog beyond 0.16 s

std::uint64_t TimeSeed() {
  std::random_device device;
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return (static_cast<std::uint64_t>(device()) << 32) ^ now;
}
}  // namespace

Context::Context(ContextOptions options)
    : options_(std::move(options)),
      random_(options_.randomSeed ? TimeSeed() : options_.seed),
      input_(log_, options_.inputMap),
      screenSize_(options_.screenSize) {
  log_.SetStderr(options_.logToStderr);
  // The log may be written from worker threads: it reads the clock through atomics.
  auto stamp = std::make_shared<std::pair<std::atomic<double>, std::atomic<std::uint64_t>>>();
  stamp->first = 0.0;
  stamp->second = 0;
  logStamp_ = stamp;
  log_.SetClockSource([stamp] { return std::pair<double, std::uint64_t>(stamp->first.load(), stamp->second.load()); });
  if (!options_.logFile.empty()) log_.SetFile(options_.logFile);
  settings_ = std::make_unique<SettingsStore>(
      options_.settingsFolder.empty() ? SettingsStore::DefaultFolder() : options_.settingsFolder, log_);
  routines_ = std::make_unique<RoutineScheduler>(clock_, log_);
  world_ = std::make_unique<World>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
}

Context::~Context() {
  Shutdown();
  services_.clear();
}

int Context::AddHook(FrameHook hook, std::function<void()> run) {
  const int id = nextHookId_++;
  hooks_[static_cast<int>(hook)].push_back({id, std::move(run)});
  return id;
}

void Context::RemoveHook(int id) {
  for (auto& list : hooks_) {
    std::erase_if(list, [id](const HookEntry& e) { return e.id == id; });
  }
}

void Context::RunHooks(FrameHook hook) {
  auto& list = hooks_[static_cast<int>(hook)];
  for (std::size_t i = 0; i < list.size(); ++i) {
    try {
      list[i].run();
    } catch (const std::exception& e) {
      log_.Error("a frame system failed: ", e.what());
    }
  }
}

void Context::Frame(float frameTime) {
  if (shutDown_) return;
  frameTime = std::max(frameTime, 0.0f);
  clock_.BeginFrame(frameTime);
  logStamp_->first.store(clock_.Time());
  logStamp_->second.store(clock_.FrameCount());

  // 1. Input.
  input_.BeginFrame();
  if (platform_) platform_->PumpEvents(*this);
  input_.EndFrameEvents(frameTime);
  RunHooks(FrameHook::InputEvents);

  // 2. Physics steps.
  world_->RunStarts();
  stepAccumulator_ += static_cast<double>(frameTime);
  const double step = static_cast<double>(Clock::STEP_TIME);
  int steps = 0;
  while (stepAccumulator_ + 1e-9 >= step && steps < MAX_STEPS_PER_FRAME) {
    world_->RunStepTicks();
    routines_->ResumePhysicsStep();
    RunHooks(FrameHook::PhysicsWorldStep);
    RunHooks(FrameHook::PhysicsEvents);
    clock_.CountStep();
    stepAccumulator_ -= step;
    ++steps;
  }
  if (stepAccumulator_ >= step) stepAccumulator_ = std::fmod(stepAccumulator_, step);

  // 3. Frame ticks.
  world_->RunStarts();
  world_->RunTicks();

  // 4. Routines waiting for the next frame, for seconds or on a predicate.
  routines_->ResumeFrameWaits();

  // 5. Navigation agents move, then animation, then inverse kinematics.
  RunHooks(FrameHook::Navigation);
  RunHooks(FrameHook::Animation);
  RunHooks(FrameHook::InverseKinematics);

  // 6. Late ticks.
  world_->RunLateTicks();

  // 7. Render and sound.
  RunHooks(FrameHook::Render);
  RunHooks(FrameHook::Audio);
  if (platform_) platform_->Present(*this);

  // 8. Routines waiting for the end of the frame.
  routines_->ResumeFrameEnd();

  // 9. Deferred destruction, then a requested scene change.
  world_->FlushDestroyed();
  scenes_->ApplyPending();
}

void Context::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  world_->NotifyQuit();
  world_->DestroyEverything();
  routines_->StopEverything();
}

}  // namespace engine
