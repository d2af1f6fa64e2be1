/*
 * Checks AudioRing on one thread with stereo frames whose values tell their position, so a lost or
 * repeated frame shows as a wrong number.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_ring.hpp"

namespace engine {
namespace {

// Frames(6, 2) gives 6, -6, 7, -7. The second channel negates the first, so swapped channels show
// too.
std::vector<float> Frames(float first, std::size_t count) {
  std::vector<float> v;
  for (std::size_t i = 0; i < count; ++i) {
    v.push_back(first + static_cast<float>(i));
    v.push_back(-(first + static_cast<float>(i)));
  }
  return v;
}

TEST(AudioRingTest, KeepsOrderAcrossTheWrapAndReportsWhatFits) {
  AudioRing ring(5);
  EXPECT_EQ(ring.Capacity(), 8u) << "rounded up to a power of two";
  EXPECT_EQ(ring.Write(Frames(0, 6).data(), 6), 6u);
  std::vector<float> out(2 * 8, 99.0f);
  EXPECT_EQ(ring.Read(out.data(), 4), 4u);
  EXPECT_EQ(out[6], 3.0f);
  EXPECT_EQ(out[7], -3.0f);
  // 2 left; 6 more fit, wrapping around the end of the storage.
  EXPECT_EQ(ring.Write(Frames(6, 10).data(), 10), 6u);
  EXPECT_EQ(ring.Writable(), 0u);
  EXPECT_EQ(ring.Write(Frames(99, 1).data(), 1), 0u);
  // Asks for more than is stored: frames 4 and 5 remain from the first write and 6 to 11 from the
  // second, so eight come back.
  EXPECT_EQ(ring.Read(out.data(), 20), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(out[2 * i], static_cast<float>(4 + i));
    EXPECT_EQ(out[2 * i + 1], -static_cast<float>(4 + i));
  }
  EXPECT_EQ(ring.Read(out.data(), 1), 0u) << "empty";
  EXPECT_EQ(ring.WriteSilence(3), 3u);
  EXPECT_EQ(ring.Readable(), 3u);
  ring.Reset();
  EXPECT_EQ(ring.Readable(), 0u);
  EXPECT_EQ(ring.Write(nullptr, 0), 0u);
}

}  // namespace
}  // namespace engine
