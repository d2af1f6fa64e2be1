#pragma once
// The application context: the services of one running application (clock,
// random source, log, settings, input, world, scenes, routines, and the
// services that engine modules add) and the frame loop that drives them.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene_manager.hpp"
#include "engine/core/settings_store.hpp"
#include "engine/core/world.hpp"

namespace engine {

class Context;

// The backend behind the frame loop: a window and its devices, or the
// headless stand-in of tests and tools.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual std::string Name() const = 0;
  // Phase 1: turn device events into this frame's input.
  virtual void PumpEvents(Context& context) = 0;
  // After rendering: show the frame.
  virtual void Present(Context& /*context*/) {}
};

// Points of the frame at which engine modules run their systems.
enum class FrameHook {
  InputEvents,       // after the frame's input, before the physics steps:
                     // systems that turn input into events (the user interface)
  PhysicsWorldStep,  // each physics step, after step ticks and step routines
  PhysicsEvents,     // each physics step, after the world step
  Navigation,        // after the frame's routines: path-following agents move
  Animation,         // after navigation
  InverseKinematics, // after animation
  Render,            // after late ticks
  Audio,             // after rendering
  Count
};

struct ContextOptions {
  std::uint64_t seed = 0;
  bool randomSeed = true;                 // seed from the time when true
  std::filesystem::path settingsFolder;   // empty: SettingsStore::DefaultFolder()
  std::filesystem::path logFile;          // empty: no log file
  bool logToStderr = true;
  std::filesystem::path assetFolder;      // the raw files that ship with the game
  Vec2 screenSize{1280.0f, 720.0f};
  InputMap inputMap = InputMap::Defaults();
};

// Base of services added to a context by engine modules (audio mixer,
// physics world, renderer, ...).
class Service {
 public:
  virtual ~Service() = default;
};

class Context {
 public:
  explicit Context(ContextOptions options = {});
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Clock& GetClock() { return clock_; }
  const Clock& GetClock() const { return clock_; }
  Random& GetRandom() { return random_; }
  Log& GetLog() { return log_; }
  SettingsStore& GetSettings() { return *settings_; }
  Input& GetInput() { return input_; }
  const Input& GetInput() const { return input_; }
  World& GetWorld() { return *world_; }
  SceneManager& GetScenes() { return *scenes_; }
  RoutineScheduler& GetRoutines() { return *routines_; }
  const ContextOptions& Options() const { return options_; }
  const std::filesystem::path& AssetFolder() const { return options_.assetFolder; }

  // ---- Services added by modules
  template <class S>
  S* FindService() const {
    for (auto& e : services_) {
      if (e.type == std::type_index(typeid(S))) return static_cast<S*>(e.service.get());
    }
    return nullptr;
  }
  // The service of type S, made with S(Context&) the first time it is asked for.
  template <class S>
  S& GetService() {
    if (S* s = FindService<S>()) return *s;
    auto owned = std::make_unique<S>(*this);
    S& s = *owned;
    services_.push_back({std::type_index(typeid(S)), std::move(owned)});
    return s;
  }

  // ---- Frame hooks
  int AddHook(FrameHook hook, std::function<void()> run);
  void RemoveHook(int id);

  // ---- The frame loop
  void SetPlatform(Platform* platform) { platform_ = platform; }
  Platform* GetPlatform() const { return platform_; }
  // Runs one frame of `frameTime` seconds, in the order of docs/engine.md.
  void Frame(float frameTime);
  // Ends the run after the current frame.
  void Quit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  // Quit hooks, then everything destroyed; safe to call more than once.
  void Shutdown();

  // Window size in pixels (set by the backend).
  Vec2 ScreenSize() const { return screenSize_; }
  void SetScreenSize(Vec2 size) { screenSize_ = size; }

 private:
  void RunHooks(FrameHook hook);

  ContextOptions options_;
  Clock clock_;
  Random random_;
  Log log_;
  std::unique_ptr<SettingsStore> settings_;
  Input input_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<World> world_;
  std::unique_ptr<SceneManager> scenes_;
  struct ServiceEntry {
    std::type_index type;
    std::unique_ptr<Service> service;
  };
  std::vector<ServiceEntry> services_;
  struct HookEntry {
    int id;
    std::function<void()> run;
  };
  std::vector<HookEntry> hooks_[static_cast<int>(FrameHook::Count)];
  int nextHookId_ = 1;
  Platform* platform_ = nullptr;
  double stepAccumulator_ = 0.0;
  bool quitRequested_ = false;
  bool shutDown_ = false;
  Vec2 screenSize_;
  std::shared_ptr<std::pair<std::atomic<double>, std::atomic<std::uint64_t>>> logStamp_;
};

}  // namespace engine
