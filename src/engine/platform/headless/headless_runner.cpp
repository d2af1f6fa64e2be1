/*
 * Builds a context on the headless platform and advances it by frames of a set length, without
 * waiting for real time. The constructor settles the folders, creates the context, starts the log
 * capture and installs the platform; every run method then goes through Step. PumpEvents feeds the
 * input script the clock's frame count, which ties scripted events to frames.
 */
#include "engine/platform/headless/headless_runner.hpp"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
  static std::atomic<unsigned> counter{0};
  std::random_device device;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = base / (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + "-" + std::to_string(device() % 100000));
    std::error_code ec;
    // False without an exception when the name is already taken, so the loop tries another; the
    // counter keeps names within this process apart.
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder in " + base.string());
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ec;
  // The error_code overload reports failure without throwing a filesystem error out of the
  // destructor.
  fs::remove_all(path_, ec);
}

void HeadlessPlatform::PumpEvents(Context& context) {
  script_.Apply(context.GetInput(), context.GetClock().FrameCount());
}

fs::path HeadlessRunner::SourceAssetFolder() {
  if (const char* own = std::getenv("SOBREMESA_ASSETS"); own && *own) return fs::path(own);
  return fs::path(SOBREMESA_SOURCE_ASSETS);
}

HeadlessRunner::HeadlessRunner(HeadlessOptions options) : frameTime_(options.frameTime) {
  if (options.settingsFolder.empty()) {
    temp_.emplace("sobremesa-test");
    settingsFolder_ = temp_->Path() / "config";
  } else {
    settingsFolder_ = options.settingsFolder;
  }
  ContextOptions co;
  co.seed = options.seed;
  co.randomSeed = false;
  co.settingsFolder = settingsFolder_;
  co.logToStderr = options.logToStderr;
  co.assetFolder = options.assetFolder.empty() ? SourceAssetFolder() : options.assetFolder;
  co.screenSize = options.screenSize;
  context_ = std::make_unique<Context>(std::move(co));
  capture_ = context_->GetLog().Capture();
  context_->SetPlatform(&platform_);
}

HeadlessRunner::~HeadlessRunner() {
  // Ends the context while platform_, capture_ and the temporary folder still exist; capture_ is
  // declared last of these and would otherwise go first.
  context_->Shutdown();
  context_.reset();
}

void HeadlessRunner::Step() { context_->Frame(frameTime_); }

void HeadlessRunner::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    Step();
    // Tested only after a frame, so a condition that already holds still costs one.
    if (done()) return true;
  }
  return false;
}

void HeadlessRunner::RunSeconds(double seconds) {
  // Rounds up to whole frames, with a small allowance for float error: 0.1 s at 0.02f gives about
  // 5.0000001, which must stay 5 and not become 6.
  const auto frames = static_cast<int>(std::ceil(seconds / static_cast<double>(frameTime_) - 1e-6));
  RunFrames(frames);
}

}  // namespace engine
