// The sound device on SDL's "dummy" driver (no card needed: it pulls at the
// device's pace and throws the samples away) and on a driver that is not there.

#include "engine/platform/sdl/audio_device.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "engine/core/log.hpp"

namespace engine::sdl {
namespace {

class AudioDeviceTest : public ::testing::Test {
 protected:
  AudioDeviceTest() {
    log.SetStderr(false);
    capture = log.Capture();
  }
  void UseDriver(const char* name) { ::setenv("SDL_AUDIODRIVER", name, 1); }
  ~AudioDeviceTest() override { ::unsetenv("SDL_AUDIODRIVER"); }

  // Waits (a liveness bound, not a speed check) until the device has pulled `n` times.
  static bool PulledAtLeast(const AudioDevice& device, std::uint64_t n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device.Pulls() < n) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  Log log;
  std::shared_ptr<LogCapture> capture;
};

TEST_F(AudioDeviceTest, PullsWholeBuffersFromItsSource) {
  UseDriver("dummy");
  std::atomic<int> framesSeen{-1};
  std::atomic<bool> wrongSize{false};
  std::atomic<bool> pulledBeforeReady{false};
  std::atomic<int> readyRate{0};
  AudioDevice device;
  ASSERT_TRUE(device.Open(
      log,
      [&](float* out, int frames) {
        if (readyRate == 0) pulledBeforeReady = true;
        framesSeen = frames;
        for (int i = 0; i < frames * 2; ++i) out[i] = 0.25f;
        if (frames <= 0) wrongSize = true;
      },
      AudioFormat{44100, 2, 512},
      [&](const AudioFormat& got) {
        // Nothing pulls yet: a mixer can reset its ring here without racing the device thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        readyRate = got.rate;
      }));
  EXPECT_EQ(readyRate.load(), device.Format().rate);
  EXPECT_GT(readyRate.load(), 0);
  EXPECT_TRUE(device.IsOpen());
  EXPECT_EQ(device.DriverName(), "dummy");
  EXPECT_EQ(device.Format().channels, 2);
  EXPECT_EQ(capture->Count("audio device: dummy"), 1u);
  ASSERT_TRUE(PulledAtLeast(device, 3));
  EXPECT_EQ(framesSeen.load(), device.Format().bufferFrames);
  EXPECT_FALSE(wrongSize);
  EXPECT_FALSE(pulledBeforeReady);
  device.Close();
  EXPECT_FALSE(device.IsOpen());
  // Closed means no more pulls.
  const std::uint64_t after = device.Pulls();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(device.Pulls(), after);
}

TEST_F(AudioDeviceTest, ASourceThatThrowsGoesSilentWithoutTakingTheDeviceDown) {
  UseDriver("dummy");
  std::atomic<int> calls{0};
  AudioDevice device;
  ASSERT_TRUE(device.Open(log, [&](float*, int) {
    ++calls;
    throw std::runtime_error("broken source");
  }));
  ASSERT_TRUE(PulledAtLeast(device, 4));
  EXPECT_EQ(calls.load(), 1);  // not called again after failing
  EXPECT_TRUE(device.IsOpen());
}

TEST_F(AudioDeviceTest, NoDeviceMeansSilenceAndOneLogLine) {
  UseDriver("no-such-driver");
  AudioDevice device;
  EXPECT_FALSE(device.Open(log, [](float*, int) {}));
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(capture->Count("no audio device"), 1u);
  EXPECT_EQ(capture->Count(LogLevel::Error), 0u);
  device.Close();  // harmless

  // The same object opens once a device is there.
  UseDriver("dummy");
  EXPECT_TRUE(device.Open(log, [](float*, int) {}));
  EXPECT_TRUE(device.IsOpen());
}

}  // namespace
}  // namespace engine::sdl
