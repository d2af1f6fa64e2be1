#pragma once
// The mixer: a context service (Context::GetService<AudioMixer>()) that owns
// the list of players, advances them with the frame clock and mixes them into
// interleaved stereo float frames at the output rate.
//
// Each frame's audio pass (FrameHook::Audio) covers that frame's time:
// frameTime × rate output frames (the fraction is carried to the next frame).
// Without a device nothing is mixed: the players only advance, so headless
// runs stay cheap and end clips exactly as a device run would. With a device
// connected, the pass mixes those frames and writes them into a lock-free
// ring that the device callback drains (PullForDevice).
//
// Mixing: every playing player adds its clip, resampled linearly from the
// clip's rate (times its pitch) to the output rate, times its gain (its
// volume times the master volume, gliding over GAIN_GLIDE_SECONDS when it
// changes); a mono clip feeds both channels. The sum goes through a soft
// limiter: values within ±LIMIT_KNEE pass unchanged, larger ones bend
// smoothly towards ±1 (knee + (1 − knee) · u / (1 + u), u the excess over
// the knee in units of 1 − knee) and never reach it: 16 sources at full
// scale still come out below 1, louder still louder.
//
// Threads: everything here belongs to the main thread except PullForDevice
// (the device thread, which touches only the ring and atomic counters).
// ConnectDevice / DisconnectDevice reset the ring: call them only while the
// device callback cannot run (device paused, or its lock held).

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_ring.hpp"
#include "engine/audio/playback_log.hpp"
#include "engine/core/context.hpp"

namespace engine {

class AudioPlayer;

class AudioMixer final : public Service {
 public:
  static constexpr int CHANNELS = 2;
  static constexpr int DEFAULT_RATE = 48000;
  static constexpr float LIMIT_KNEE = 0.8f;
  static constexpr float GAIN_GLIDE_SECONDS = 0.005f;
  // The ring holds this many frames (about 0.34 s at 48 kHz).
  static constexpr std::size_t RING_FRAMES = 16384;
  // With a device: when the ring has less than LOW_LEAD_SECONDS of audio at
  // the start of a pass (at the start, or after a stall), silence tops it up
  // to LEAD_SECONDS ahead of the device; audio beyond MAX_LEAD_SECONDS ahead
  // is dropped (the frame clock runs faster than the device's).
  static constexpr double LEAD_SECONDS = 0.06;
  static constexpr double LOW_LEAD_SECONDS = 0.01;
  static constexpr double MAX_LEAD_SECONDS = 0.2;

  explicit AudioMixer(Context& context);
  ~AudioMixer() override;
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  int OutputRate() const { return rate_; }
  // Clamped to the clip rate limits. Main thread, device not connected.
  void SetOutputRate(int rate);

  // Clamped to 0 ... 1; NaN gives 0.
  void SetMasterVolume(float volume);
  float MasterVolume() const { return master_; }

  // Mixes the next `frames` output frames of every playing player into
  // `out` (frames × 2 floats, overwritten) and advances the players by them,
  // including those started in the current frame. For offline rendering and
  // tests; main thread.
  void Render(float* out, int frames);

  // ---- Device side
  // Main thread, with the device callback stopped: output at `rate` from
  // now on, through an emptied ring.
  void ConnectDevice(int rate);
  void DisconnectDevice();
  bool DeviceConnected() const { return connected_; }
  // Device thread: fills `out` (frames × 2 floats) from the ring and the rest
  // with silence; returns the frames of real audio. Never blocks.
  int PullForDevice(float* out, int frames) noexcept;
  // Frames of silence the device got for lack of audio.
  std::uint64_t UnderrunFrames() const { return underrunFrames_.load(std::memory_order_relaxed); }
  // Mixed frames that did not fit within MAX_LEAD_SECONDS.
  std::uint64_t DroppedFrames() const { return droppedFrames_; }
  // Frames of audio waiting in the ring.
  std::size_t QueuedFrames() const { return ring_.Readable(); }

  // ---- Tests
  // From now on, every audio pass also mixes its frames (device or not) and
  // appends them here.
  void StartCapture();
  std::vector<float> TakeCapture();
  void StopCapture();

  PlaybackLog& Playback() { return log_; }
  const PlaybackLog& Playback() const { return log_; }
  std::size_t PlayerCount() const { return players_.size(); }
  std::size_t PlayingCount() const;

  // Runs one frame's audio pass (the FrameHook::Audio hook calls it).
  void Pass();

 private:
  friend class AudioPlayer;
  void Register(AudioPlayer* player);
  void Unregister(AudioPlayer* player);
  void Record(PlaybackKind kind, const AudioPlayer& player);
  // Mixes (out != null) or only advances (out == null) every playing player
  // by `frames`, skipping those held in `heldFrame` (0: none).
  void Mix(float* out, int frames, std::uint64_t heldFrame);
  void AdvanceOrMix(AudioPlayer& player, float* out, int frames);

  Context& context_;
  int hook_ = 0;
  int rate_ = DEFAULT_RATE;
  float master_ = 1.0f;
  double carry_ = 0.0;  // output frames owed to the next pass
  std::vector<AudioPlayer*> players_;
  PlaybackLog log_;
  std::vector<float> scratch_;
  bool capturing_ = false;
  std::vector<float> capture_;

  AudioRing ring_{RING_FRAMES};
  bool connected_ = false;
  std::uint64_t droppedFrames_ = 0;
  std::atomic<std::uint64_t> underrunFrames_{0};
};

}  // namespace engine
