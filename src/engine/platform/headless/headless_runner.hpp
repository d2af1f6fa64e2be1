#pragma once
// Runs a context without a window: a fixed frame time, a seeded random
// source, a temporary settings folder and scripted input. The base of every
// scene test and command-line tool.
//
//   HeadlessRunner run;                       // seed 1, 1/60 s frames
//   run.Ctx().GetScenes().Register(1, "test", BuildTestScene);
//   run.Ctx().GetScenes().Load(1);
//   run.Script().At(5).Tap(Key::Enter);
//   ASSERT_TRUE(run.RunUntil([&] { return done; }, 600));

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/context.hpp"
#include "engine/platform/headless/input_script.hpp"

namespace engine {

// A fresh folder under the system's temporary folder, removed with its contents.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string_view prefix = "sobremesa");
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class HeadlessPlatform final : public Platform {
 public:
  std::string Name() const override { return "headless"; }
  void PumpEvents(Context& context) override;
  InputScript& Script() { return script_; }

 private:
  InputScript script_;
};

struct HeadlessOptions {
  std::uint64_t seed = 1;
  float frameTime = 1.0f / 60.0f;
  // Empty: a temporary folder that lives as long as the runner.
  std::filesystem::path settingsFolder;
  bool logToStderr = false;
  // Empty: the source tree's assets folder.
  std::filesystem::path assetFolder;
  Vec2 screenSize{1280.0f, 720.0f};
};

class HeadlessRunner {
 public:
  explicit HeadlessRunner(HeadlessOptions options = {});
  ~HeadlessRunner();

  Context& Ctx() { return *context_; }
  World& GetWorld() { return context_->GetWorld(); }
  InputScript& Script() { return platform_.Script(); }
  LogCapture& Logged() { return *capture_; }
  const std::filesystem::path& SettingsFolder() const { return settingsFolder_; }

  float FrameTime() const { return frameTime_; }
  void SetFrameTime(float seconds) { frameTime_ = seconds; }

  // One frame.
  void Step();
  void RunFrames(int frames);
  // Runs frames until `done` holds (tested after each frame) or `maxFrames`
  // have run; true when it held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames);
  // Runs for `seconds` of frame time.
  void RunSeconds(double seconds);
  std::uint64_t FrameCount() const { return context_->GetClock().FrameCount(); }

  // Where the project's shipped files live in the source tree.
  static std::filesystem::path SourceAssetFolder();

 private:
  std::optional<TemporaryFolder> temp_;
  std::filesystem::path settingsFolder_;
  HeadlessPlatform platform_;
  std::unique_ptr<Context> context_;
  std::shared_ptr<LogCapture> capture_;
  float frameTime_;
};

}  // namespace engine
