/*
 * Moves stereo frames between two threads using two running counts, frames written and frames
 * read. Their difference is the fill level, and masking a count gives its slot, so a full ring and
 * an empty one differ without a spare slot. Each side stores only its own count, after copying,
 * with release order; the other side's acquire load then sees the finished copy.
 */
#include "engine/audio/audio_ring.hpp"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
// 1000 becomes 1024 and 16384 stays. The mask works only for powers of two.
std::size_t PowerOfTwoAtLeast(std::size_t n) {
  std::size_t p = 2;
  while (p < n) p <<= 1;
  return p;
}
}  // namespace

AudioRing::AudioRing(std::size_t capacityFrames)
    : capacity_(PowerOfTwoAtLeast(capacityFrames)), mask_(capacity_ - 1), samples_(new float[capacity_ * CHANNELS]()) {}

std::size_t AudioRing::Readable() const {
  // Load the consumer's index first: the producer's can only grow meanwhile,
  // so the difference never goes negative.
  const std::size_t r = read_.load(std::memory_order_acquire);
  const std::size_t w = written_.load(std::memory_order_acquire);
  return w - r;
}

std::size_t AudioRing::Write(const float* interleaved, std::size_t frames) {
  const std::size_t w = written_.load(std::memory_order_relaxed);
  const std::size_t r = read_.load(std::memory_order_acquire);
  const std::size_t n = std::min(frames, capacity_ - (w - r));
  if (n == 0) return 0;
  const std::size_t start = w & mask_;
  // Splits the copy at the end of the storage: with capacity 16, w = 14 and 5 frames, 2 go to
  // slots 14 and 15 and 3 to slots 0 to 2.
  const std::size_t first = std::min(n, capacity_ - start);
  std::memcpy(samples_.get() + start * CHANNELS, interleaved, first * CHANNELS * sizeof(float));
  std::memcpy(samples_.get(), interleaved + first * CHANNELS, (n - first) * CHANNELS * sizeof(float));
  // Stored last, or the consumer could read samples not yet written.
  written_.store(w + n, std::memory_order_release);
  return n;
}

std::size_t AudioRing::WriteSilence(std::size_t frames) {
  const std::size_t w = written_.load(std::memory_order_relaxed);
  const std::size_t r = read_.load(std::memory_order_acquire);
  const std::size_t n = std::min(frames, capacity_ - (w - r));
  const std::size_t start = w & mask_;
  const std::size_t first = std::min(n, capacity_ - start);
  std::fill_n(samples_.get() + start * CHANNELS, first * CHANNELS, 0.0f);
  std::fill_n(samples_.get(), (n - first) * CHANNELS, 0.0f);
  written_.store(w + n, std::memory_order_release);
  return n;
}

std::size_t AudioRing::Read(float* interleaved, std::size_t frames) {
  const std::size_t r = read_.load(std::memory_order_relaxed);
  const std::size_t w = written_.load(std::memory_order_acquire);
  const std::size_t n = std::min(frames, w - r);
  if (n == 0) return 0;
  const std::size_t start = r & mask_;
  const std::size_t first = std::min(n, capacity_ - start);
  std::memcpy(interleaved, samples_.get() + start * CHANNELS, first * CHANNELS * sizeof(float));
  std::memcpy(interleaved + first * CHANNELS, samples_.get(), (n - first) * CHANNELS * sizeof(float));
  // Frees the slots only after the copy, so the producer cannot overwrite frames still being read.
  read_.store(r + n, std::memory_order_release);
  return n;
}

void AudioRing::Reset() {
  // The two stores are not one atomic step, so a running side could see one count reset and the
  // other not.
  written_.store(0, std::memory_order_relaxed);
  read_.store(0, std::memory_order_relaxed);
}

}  // namespace engine
