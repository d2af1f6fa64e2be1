#pragma once
// A clip: interleaved PCM samples with a name, a sample rate and one or two
// channels. Clips are immutable once made and shared read-only
// (std::shared_ptr<const AudioClip>) between the players that play them and
// the mixer that reads them.
//
// Samples are kept either as 32-bit floats (nominally -1 ... 1) or as signed
// 16-bit integers (half the memory, for long music); Sample() reads both as
// floats. Non-finite float samples are replaced by 0 when the clip is made.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using ClipPtr = std::shared_ptr<const AudioClip>;

// A clip, or the reason there is none.
struct ClipResult {
  ClipPtr clip;
  std::string error;
  bool Ok() const { return clip != nullptr; }
  explicit operator bool() const { return Ok(); }
};

class AudioClip {
 public:
  enum class SampleFormat { Float32, Int16 };

  static constexpr int MIN_SAMPLE_RATE = 1000;
  static constexpr int MAX_SAMPLE_RATE = 384000;
  static constexpr int MAX_CHANNELS = 2;

  // `samples` are interleaved, frames × channels values. Fails (with the
  // reason) on a rate outside MIN_SAMPLE_RATE ... MAX_SAMPLE_RATE, a channel
  // count other than 1 or 2, no samples, or a sample count that is not whole
  // frames.
  static ClipResult FromFloat(std::string name, int sampleRate, int channels, std::vector<float> samples);
  static ClipResult FromInt16(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);

  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  SampleFormat Format() const { return format_; }
  // Frames (one sample per channel each).
  std::int64_t FrameCount() const { return frames_; }
  // Seconds.
  double Length() const { return static_cast<double>(frames_) / sampleRate_; }

  // Sample of `channel` at `frame`, as a float; 0 outside the clip.
  float Sample(std::int64_t frame, int channel) const;
  // The stored samples: one of the two is empty, depending on Format().
  std::span<const float> FloatSamples() const { return floats_; }
  std::span<const std::int16_t> Int16Samples() const { return ints_; }

  // Number of non-finite float samples replaced by 0 when the clip was made.
  std::int64_t RepairedSamples() const { return repaired_; }

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

 private:
  AudioClip() = default;
  static std::string CheckShape(int sampleRate, int channels, std::size_t sampleCount);

  std::string name_;
  int sampleRate_ = 0;
  int channels_ = 0;
  SampleFormat format_ = SampleFormat::Float32;
  std::int64_t frames_ = 0;
  std::int64_t repaired_ = 0;
  std::vector<float> floats_;
  std::vector<std::int16_t> ints_;
};

}  // namespace engine
