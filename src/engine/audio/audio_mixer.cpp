/*
 * Turns the frame clock's time into output frames and moves the playing players over them, with or
 * without making sound. Pass works out how many frames are due and hands them to Mix in blocks.
 * Mix calls AdvanceOrMix for each playing player that has a clip and is not held, and MixVoice
 * resamples that clip into the shared buffer, which is limited once all voices are summed. Cursor
 * and gain live in the player: they are passed to the voice loop by value and written back
 * afterwards. The mixed blocks then go to the capture, the ring or both.
 */
#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_player.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

namespace {

constexpr int CHUNK_FRAMES = 1024;  // a pass mixes in blocks of this many frames
constexpr double END_SLACK = 1e-6;  // frames: rounding slack when testing for a clip's end

// Applied to the finished sum, not to single voices. A sum of 1.2 gives u = 0.4 / 0.2 = 2 and so
// 0.8 + 0.2 × 2 / 3 ≈ 0.933; copysign restores the sign lost by fabs.
float Limit(float x) {
  const float a = std::fabs(x);
  if (a <= AudioMixer::LIMIT_KNEE) return x;
  // Above the knee: knee + room × u / (1 + u), u the excess in units of the
  // room left; slope 1 at the knee, rising towards 1 without reaching it.
  constexpr float room = 1.0f - AudioMixer::LIMIT_KNEE;
  const float u = (a - AudioMixer::LIMIT_KNEE) / room;
  return std::copysign(AudioMixer::LIMIT_KNEE + room * u / (1.0f + u), x);
}

// Reads frames of one clip as floats; specialised on the storage and the
// channel count so the inner loop has no branches on them.
struct FloatReader {
  const float* data;
  float operator()(std::int64_t index) const { return data[index]; }
};
struct Int16Reader {
  const std::int16_t* data;
  float operator()(std::int64_t index) const { return static_cast<float>(data[index]) * (1.0f / 32768.0f); }
};

struct VoiceState {
  double cursor;
  float gain;
  bool ended;
};

// Adds one voice to `out`, so the buffer must already hold zeros or other voices. `cursor` and
// `step` are in clip frames, and `cursor` must lie within 0 ... count on entry because the readers
// do no range check.
template <class Reader, int CLIP_CHANNELS>
VoiceState MixVoice(Reader read, std::int64_t count, bool loop, double cursor, double step, float gain, float target,
                    float glide, float* out, int frames) {
  const double end = static_cast<double>(count);
  for (int i = 0; i < frames; ++i) {
    if (gain == target && cursor < end - 2.0) {
      // The run of frames whose two interpolation points both lie well inside
      // the clip, at a steady gain: no end or glide checks in it.
      const int run =
          static_cast<int>(std::min(static_cast<double>(frames - i), std::floor((end - 2.0 - cursor) / step)));
      // With count 100, cursor 95 and step 1 the run is 3 frames (95, 96, 97), and the checked
      // path takes over at 98. The run is 0 when one step would cross that border; the checked
      // frame below then still makes progress. Taking the minimum before the cast to int keeps a
      // huge quotient from overflowing.
      for (int k = 0; k < run; ++k, ++i) {
        const auto j = static_cast<std::int64_t>(cursor);
        const float frac = static_cast<float>(cursor - static_cast<double>(j));
        const float l0 = read(j * CLIP_CHANNELS);
        const float left = (l0 + (read((j + 1) * CLIP_CHANNELS) - l0) * frac) * gain;
        float right = left;
        if constexpr (CLIP_CHANNELS == 2) {
          const float r0 = read(j * 2 + 1);
          right = (r0 + (read(j * 2 + 3) - r0) * frac) * gain;
        }
        out[2 * i] += left;
        out[2 * i + 1] += right;
        cursor += step;
      }
      if (i >= frames) break;
    }
    // One frame with every check: near the end, or while the gain glides.
    const auto i0 = static_cast<std::int64_t>(cursor);
    const float frac = static_cast<float>(cursor - static_cast<double>(i0));
    std::int64_t i1 = i0 + 1;
    const bool pastEnd = i1 >= count;
    // A looping clip blends its last frame into its first. Otherwise index 0 is just a valid place
    // to read, and `keep` cancels the value.
    if (pastEnd) i1 = 0;
    // After the last frame of a clip that does not loop comes silence.
    const float keep = (pastEnd && !loop) ? 0.0f : 1.0f;
    // min and max make the gain land exactly on the target, which the equality test for the fast
    // run depends on.
    if (gain != target) gain = gain < target ? std::min(target, gain + glide) : std::max(target, gain - glide);
    const float l0 = read(i0 * CLIP_CHANNELS);
    const float l1 = read(i1 * CLIP_CHANNELS) * keep;
    const float left = (l0 + (l1 - l0) * frac) * gain;
    float right = left;
    if constexpr (CLIP_CHANNELS == 2) {
      const float r0 = read(i0 * 2 + 1);
      const float r1 = read(i1 * 2 + 1) * keep;
      right = (r0 + (r1 - r0) * frac) * gain;
    }
    out[2 * i] += left;
    out[2 * i + 1] += right;
    cursor += step;
    if (cursor >= end - END_SLACK) {
      // The rest of the block keeps what other voices put there, so the ended voice is silent in
      // it.
      if (!loop) return {0.0, gain, true};
      // One step can be longer than a short clip, so a single subtraction would not do: with count
      // 3, a cursor of 10 wraps to 1. A cursor within the slack just below the end comes out of
      // fmod unchanged, and the next line moves it to 0.
      cursor = std::fmod(cursor, end);
      if (cursor < 0.0 || cursor >= end - END_SLACK) cursor = 0.0;
    }
  }
  return {cursor, gain, false};
}

}  // namespace

AudioMixer::AudioMixer(Context& context) : context_(context) {
  hook_ = context_.AddHook(FrameHook::Audio, [this] { Pass(); });
  // Holds one block, so Pass must not mix more than CHUNK_FRAMES into it at once.
  scratch_.resize(static_cast<std::size_t>(CHUNK_FRAMES) * CHANNELS);
}

AudioMixer::~AudioMixer() {
  context_.RemoveHook(hook_);
  // Players may outlive the mixer; with the pointer cleared, their Stop and destructor no longer
  // reach for it.
  for (AudioPlayer* p : players_) p->mixer_ = nullptr;
}

void AudioMixer::SetOutputRate(int rate) {
  rate_ = std::clamp(rate, AudioClip::MIN_SAMPLE_RATE, AudioClip::MAX_SAMPLE_RATE);
  // The carried fraction was counted in frames of the old rate.
  carry_ = 0.0;
}

// NaN is tested first because clamp would let it through.
void AudioMixer::SetMasterVolume(float volume) { master_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioMixer::Register(AudioPlayer* player) {
  if (player->mixer_ == this) return;
  players_.push_back(player);
  player->mixer_ = this;
}

void AudioMixer::Unregister(AudioPlayer* player) {
  std::erase(players_, player);
  player->mixer_ = nullptr;
}

std::size_t AudioMixer::PlayingCount() const {
  return static_cast<std::size_t>(
      std::count_if(players_.begin(), players_.end(), [](const AudioPlayer* p) { return p->IsPlaying(); }));
}

// Copies the player's values as they are at the call, so the caller's order matters: Stop records
// before rewinding and logs where it stopped, while an ended clip is recorded after its rewind, at
// position 0.
void AudioMixer::Record(PlaybackKind kind, const AudioPlayer& player) {
  PlaybackEntry e;
  e.kind = kind;
  e.clip = player.clip_ ? player.clip_->Name() : std::string();
  e.object = player.Object().Name();
  e.time = context_.GetClock().Time();
  e.frame = context_.GetClock().FrameCount();
  e.volume = player.volume_;
  e.masterVolume = master_;
  e.pitch = player.pitch_;
  e.loop = player.loop_;
  e.position = player.Position();
  log_.Add(std::move(e));
}

void AudioMixer::AdvanceOrMix(AudioPlayer& p, float* out, int frames) {
  const AudioClip& clip = *p.clip_;
  const std::int64_t count = clip.FrameCount();
  // Clip frames per output frame: a 44100 Hz clip at pitch 2 into 48000 Hz gives 1.8375.
  const double step = static_cast<double>(clip.SampleRate()) * static_cast<double>(p.pitch_) / rate_;
  const float target = p.TargetGain();
  if (p.cursor_ >= static_cast<double>(count) - END_SLACK || p.cursor_ < 0.0) {
    // Set to the very end while playing: a looping clip starts over, another one ends here.
    if (!p.loop_) {
      p.state_ = AudioPlayer::State::Stopped;
      p.cursor_ = 0.0;
      Record(PlaybackKind::Ended, p);
      return;
    }
    // From here on the cursor lies inside the clip, as MixVoice requires.
    p.cursor_ = 0.0;
  }
  VoiceState s{};
  if (!out) {
    // Advance only: the same end and wrap rule as the mixing loop.
    const double end = static_cast<double>(count);
    // One multiplication covers the whole span, so the cost does not grow with the frame count.
    // The gain jumps to its target, since no glide would be heard.
    double cursor = p.cursor_ + step * frames;
    s = {cursor, target, false};
    if (cursor >= end - END_SLACK) {
      if (!p.loop_) {
        s = {0.0, target, true};
      } else {
        cursor = std::fmod(cursor, end);
        s.cursor = (cursor < 0.0 || cursor >= end - END_SLACK) ? 0.0 : cursor;
      }
    }
  } else {
    // Gain change per output frame for a full 0 to 1 glide in GAIN_GLIDE_SECONDS: 1/240 at 48000
    // Hz. Smaller changes finish sooner.
    const float glide = 1.0f / (GAIN_GLIDE_SECONDS * static_cast<float>(rate_));
    const bool stereo = clip.Channels() == 2;
    if (clip.Format() == AudioClip::SampleFormat::Int16) {
      Int16Reader r{clip.Int16Samples().data()};
      s = stereo ? MixVoice<Int16Reader, 2>(r, count, p.loop_, p.cursor_, step, p.gain_, target, glide, out, frames)
                 : MixVoice<Int16Reader, 1>(r, count, p.loop_, p.cursor_, step, p.gain_, target, glide, out, frames);
    } else {
      FloatReader r{clip.FloatSamples().data()};
      s = stereo ? MixVoice<FloatReader, 2>(r, count, p.loop_, p.cursor_, step, p.gain_, target, glide, out, frames)
                 : MixVoice<FloatReader, 1>(r, count, p.loop_, p.cursor_, step, p.gain_, target, glide, out, frames);
    }
  }
  p.cursor_ = s.cursor;
  p.gain_ = s.gain;
  if (s.ended) {
    p.state_ = AudioPlayer::State::Stopped;
    p.cursor_ = 0.0;
    Record(PlaybackKind::Ended, p);
  }
}

void AudioMixer::Mix(float* out, int frames, std::uint64_t heldFrame) {
  if (out) std::fill_n(out, static_cast<std::size_t>(frames) * CHANNELS, 0.0f);
  if (frames <= 0) return;
  for (AudioPlayer* p : players_) {
    if (p->state_ != AudioPlayer::State::Playing || !p->clip_) continue;
    // A player started in frame 7 is skipped by the pass of frame 7 and first moves in that of
    // frame 8.
    if (heldFrame != 0 && p->heldFrame_ == heldFrame) continue;
    AdvanceOrMix(*p, out, frames);
  }
  if (out) {
    for (int i = 0; i < frames * CHANNELS; ++i) out[i] = Limit(out[i]);
  }
}

void AudioMixer::Render(float* out, int frames) {
  if (!out || frames <= 0) return;
  // Leaves carry_ and the ring alone, so the players move these frames in addition to what the
  // passes give them.
  Mix(out, frames, 0);
}

void AudioMixer::Pass() {
  // At 48000 Hz a frame of 0.0167 s is worth 801.6 frames: 801 now and 0.6 kept, so an equal frame
  // after it gets 802.
  carry_ += static_cast<double>(context_.GetClock().FrameTime()) * rate_;
  // The slack absorbs the rounding of float frame times (0.02f × 44100 is
  // 881.99998): such a frame still gets its whole 882 frames.
  auto frames = static_cast<std::int64_t>(std::floor(carry_ + 1e-3));
  // May go slightly below zero when the slack rounded up; the next pass makes up for it.
  carry_ -= static_cast<double>(frames);
  const std::uint64_t held = context_.GetClock().FrameCount();
  const bool mixing = connected_ || capturing_;
  if (!mixing) {
    // Advance in one go, but in int-sized steps for absurd frame times.
    while (frames > 0) {
      const int n = static_cast<int>(std::min<std::int64_t>(frames, 1 << 24));
      Mix(nullptr, n, held);
      frames -= n;
    }
    return;
  }
  if (connected_) {
    const std::size_t queued = ring_.Readable();
    const auto low = static_cast<std::size_t>(LOW_LEAD_SECONDS * rate_);
    const auto lead = static_cast<std::size_t>(LEAD_SECONDS * rate_);
    // Must come before mixing so that the silence sits ahead of the new audio. At 48000 Hz the
    // limits are 480 and 2880 frames: with 100 queued, 2780 frames of silence go in.
    if (queued < low) ring_.WriteSilence(lead - queued);
  }
  const auto maxLead = static_cast<std::size_t>(MAX_LEAD_SECONDS * rate_);
  while (frames > 0) {
    const int n = static_cast<int>(std::min<std::int64_t>(frames, CHUNK_FRAMES));
    Mix(scratch_.data(), n, held);
    // The capture takes the whole block, including frames the ring may have no room for.
    if (capturing_) capture_.insert(capture_.end(), scratch_.begin(), scratch_.begin() + n * CHANNELS);
    if (connected_) {
      // Read again for each block because the device may drain the ring meanwhile. Above about 82
      // kHz maxLead exceeds the ring's size, and Write's own limit applies instead.
      const std::size_t queued = ring_.Readable();
      const std::size_t room = queued < maxLead ? maxLead - queued : 0;
      const std::size_t written =
          ring_.Write(scratch_.data(), std::min<std::size_t>(room, static_cast<std::size_t>(n)));
      // The players have already advanced over the dropped frames, so they stay in step with the
      // frame clock.
      droppedFrames_ += static_cast<std::uint64_t>(n) - written;
    }
    frames -= n;
  }
}

void AudioMixer::ConnectDevice(int rate) {
  SetOutputRate(rate);
  ring_.Reset();
  connected_ = true;
}

void AudioMixer::DisconnectDevice() {
  connected_ = false;
  ring_.Reset();
}

int AudioMixer::PullForDevice(float* out, int frames) noexcept {
  if (!out || frames <= 0) return 0;
  const auto got = static_cast<int>(ring_.Read(out, static_cast<std::size_t>(frames)));
  if (got < frames) {
    // Overwrites the whole remainder, so the device never plays old contents of its buffer.
    std::fill(out + static_cast<std::size_t>(got) * CHANNELS, out + static_cast<std::size_t>(frames) * CHANNELS, 0.0f);
    // Relaxed is enough: the counter publishes no other data.
    underrunFrames_.fetch_add(static_cast<std::uint64_t>(frames - got), std::memory_order_relaxed);
  }
  return got;
}

void AudioMixer::StartCapture() { capturing_ = true; }

std::vector<float> AudioMixer::TakeCapture() {
  std::vector<float> out;
  // Swapping leaves the capture empty but running, so successive calls return consecutive pieces.
  // Take the last one before StopCapture, which discards what is left.
  out.swap(capture_);
  return out;
}

void AudioMixer::StopCapture() {
  capturing_ = false;
  capture_.clear();
}

}  // namespace engine
