#pragma once
// A lock-free ring of stereo frames between exactly one producer thread (the
// frame loop's audio pass) and exactly one consumer thread (the audio
// device's callback).
//
// Thread rules: Write* are called from the producer only, Read from the
// consumer only; Readable/Writable may be called from either side and give a
// value that is exact for the caller's own side and conservative for the
// other's. Reset only while neither side is using the ring. No call blocks,
// allocates or takes a lock.

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

namespace engine {

class AudioRing {
 public:
  static constexpr int CHANNELS = 2;

  // Capacity is rounded up to a power of two frames (at least 2).
  explicit AudioRing(std::size_t capacityFrames);

  std::size_t Capacity() const { return capacity_; }
  std::size_t Readable() const;
  std::size_t Writable() const { return capacity_ - Readable(); }

  // Producer: copies up to `frames` interleaved stereo frames in; returns how
  // many fitted.
  std::size_t Write(const float* interleaved, std::size_t frames);
  // Producer: appends up to `frames` frames of silence; returns how many fitted.
  std::size_t WriteSilence(std::size_t frames);
  // Consumer: copies up to `frames` frames out; returns how many there were.
  std::size_t Read(float* interleaved, std::size_t frames);

  // Empties the ring; neither side may be active.
  void Reset();

 private:
  // Keeps the two indices on separate cache lines so the threads do not
  // invalidate each other's line on every update.
  static constexpr std::size_t LINE = 64;

  std::size_t capacity_;
  std::size_t mask_;
  std::unique_ptr<float[]> samples_;
  alignas(LINE) std::atomic<std::size_t> written_{0};  // frames ever written (producer)
  alignas(LINE) std::atomic<std::size_t> read_{0};     // frames ever read (consumer)
};

}  // namespace engine
