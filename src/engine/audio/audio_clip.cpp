/*
 * Turns raw interleaved samples into an audio clip and reads them back as floats. Both factory
 * functions run CheckShape first and, on failure, return a null clip with a message that names it;
 * otherwise they take over the sample vector. Float and 16-bit data stay in their own format and
 * vector, and Sample picks between them by format_.
 */
#include "engine/audio/audio_clip.hpp"

#include <cmath>

namespace engine {

std::string AudioClip::CheckShape(int sampleRate, int channels, std::size_t sampleCount) {
  if (sampleRate < MIN_SAMPLE_RATE || sampleRate > MAX_SAMPLE_RATE) {
    return "sample rate " + std::to_string(sampleRate) + " Hz is outside " + std::to_string(MIN_SAMPLE_RATE) + " ... " +
           std::to_string(MAX_SAMPLE_RATE) + " Hz";
  }
  if (channels < 1 || channels > MAX_CHANNELS) {
    return std::to_string(channels) + " channels: only mono and stereo clips are supported";
  }
  if (sampleCount == 0) return "no samples";
  // The channel test above has to come first, as it rules out a zero divisor. For example, 7
  // samples fail for stereo.
  if (sampleCount % static_cast<std::size_t>(channels) != 0) {
    return std::to_string(sampleCount) + " samples are not whole frames of " + std::to_string(channels) + " channels";
  }
  return {};
}

ClipResult AudioClip::FromFloat(std::string name, int sampleRate, int channels, std::vector<float> samples) {
  if (std::string error = CheckShape(sampleRate, channels, samples.size()); !error.empty()) {
    return {nullptr, "clip '" + name + "': " + error};
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->sampleRate_ = sampleRate;
  clip->channels_ = channels;
  clip->format_ = SampleFormat::Float32;
  clip->frames_ = static_cast<std::int64_t>(samples.size()) / channels;
  // A NaN or infinity would spread through later arithmetic, so it becomes silence and is counted
  // in repaired_.
  for (float& s : samples) {
    if (!std::isfinite(s)) {
      s = 0.0f;
      ++clip->repaired_;
    }
  }
  clip->floats_ = std::move(samples);
  return {std::move(clip), {}};
}

ClipResult AudioClip::FromInt16(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples) {
  if (std::string error = CheckShape(sampleRate, channels, samples.size()); !error.empty()) {
    return {nullptr, "clip '" + name + "': " + error};
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->name_ = std::move(name);
  clip->sampleRate_ = sampleRate;
  clip->channels_ = channels;
  clip->format_ = SampleFormat::Int16;
  clip->frames_ = static_cast<std::int64_t>(samples.size()) / channels;
  clip->ints_ = std::move(samples);
  return {std::move(clip), {}};
}

float AudioClip::Sample(std::int64_t frame, int channel) const {
  if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0.0f;
  // Channels alternate within a frame: in stereo, frame 3, channel 1 is at 3 * 2 + 1 = 7.
  const std::size_t index =
      static_cast<std::size_t>(frame) * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel);
  // Maps -32768 to -1.0 and 32767 to just under 1.0.
  if (format_ == SampleFormat::Int16) return static_cast<float>(ints_[index]) * (1.0f / 32768.0f);
  return floats_[index];
}

}  // namespace engine
