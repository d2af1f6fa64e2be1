// The ring and the mixer's device side with real threads: run under TSan.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/audio/audio_ring.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

// A producer writes a counting sequence in uneven blocks while a consumer
// reads in other uneven blocks: every frame arrives once, in order, intact.
TEST(AudioThreadsTest, RingCarriesEveryFrameInOrderBetweenTwoThreads) {
  AudioRing ring(256);
  constexpr std::size_t TOTAL = 200000;
  std::atomic<bool> failed{false};
  std::thread consumer([&] {
    std::vector<float> block(2 * 97);
    std::size_t next = 0;
    std::size_t blockFrames = 1;
    while (next < TOTAL && !failed.load()) {
      const std::size_t got = ring.Read(block.data(), blockFrames);
      for (std::size_t i = 0; i < got; ++i, ++next) {
        const auto expected = static_cast<float>(next % 65536);
        if (block[2 * i] != expected || block[2 * i + 1] != -expected) failed = true;
      }
      blockFrames = blockFrames % 97 + 1;
      if (got == 0) std::this_thread::yield();
    }
  });
  std::vector<float> block(2 * 61);
  std::size_t sent = 0;
  std::size_t blockFrames = 1;
  while (sent < TOTAL && !failed.load()) {
    const std::size_t n = std::min(blockFrames, TOTAL - sent);
    for (std::size_t i = 0; i < n; ++i) {
      const auto v = static_cast<float>((sent + i) % 65536);
      block[2 * i] = v;
      block[2 * i + 1] = -v;
    }
    const std::size_t put = ring.Write(block.data(), n);
    // What did not fit is sent again with the next block.
    sent += put;
    blockFrames = blockFrames % 61 + 1;
    if (put < n) std::this_thread::yield();
  }
  consumer.join();
  EXPECT_FALSE(failed.load());
  EXPECT_EQ(ring.Readable(), 0u);
}

// The frame loop fills the mixer's ring while a device thread pulls from it.
TEST(AudioThreadsTest, DeviceThreadPullsWhileTheFrameLoopMixes) {
  HeadlessRunner run;
  run.SetFrameTime(0.01f);
  AudioMixer& mixer = run.Ctx().GetService<AudioMixer>();
  mixer.ConnectDevice(48000);
  AudioPlayer& p = run.GetWorld().Create("music").Add<AudioPlayer>();
  p.SetClip(AudioClip::FromFloat("dc", 48000, 1, std::vector<float>(4800, 0.5f)).clip);
  p.SetLooping(true);
  p.Play();

  std::atomic<bool> stop{false};
  std::atomic<long long> audible{0};
  std::atomic<long long> pulls{0};
  std::atomic<bool> wrong{false};
  std::thread device([&] {
    std::vector<float> block(2 * 256);
    while (!stop.load()) {
      const int got = mixer.PullForDevice(block.data(), 256);
      for (int i = 0; i < 2 * 256; ++i) {
        const float v = block[static_cast<std::size_t>(i)];
        if (v != 0.0f && v != 0.5f) wrong = true;
        if (i < 2 * got && v == 0.5f) audible.fetch_add(1);
      }
      pulls.fetch_add(1);
      std::this_thread::yield();
    }
  });
  // However the threads are scheduled, go on until the device has pulled
  // many blocks, some of them with the clip in them.
  const bool heard = run.RunUntil([&] { return pulls.load() >= 500 && audible.load() > 0; }, 5000000);
  stop = true;
  device.join();
  mixer.DisconnectDevice();
  EXPECT_TRUE(heard) << pulls.load() << " pulls";
  EXPECT_FALSE(wrong.load()) << "the device only ever sees silence or the clip";
}

}  // namespace
}  // namespace engine
