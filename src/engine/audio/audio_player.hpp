#pragma once
// A component that plays one clip at a time: the "sound player" of a scene
// object. The mixer (AudioMixer, a context service) advances and mixes every
// playing player once per frame, in the frame's audio pass.
//
// Timing: a player started during a frame starts at that frame's clock time,
// so the audio pass of that frame leaves it alone and the next one starts it.
// It then advances by each frame's time (times its pitch); a clip that does
// not loop ends in the pass of the first frame whose clock time reaches the
// start time plus the clip's length (divided by the pitch), and reads as not
// playing from then on. A looping one wraps around and never ends.
//
// States: stopped (position 0 unless set), playing, paused. Every start,
// stop, end, pause and resume is written to the mixer's playback log.

#include <cstdint>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"

namespace engine {

class AudioMixer;

class AudioPlayer : public Component {
 public:
  static constexpr float MIN_PITCH = 0.0625f;
  static constexpr float MAX_PITCH = 16.0f;

  // Play the clip whenever the player becomes enabled and active (when its
  // object is first created, and again after each re-enabling).
  bool playOnStart = false;

  AudioPlayer() = default;
  ~AudioPlayer() override;

  // A new clip stops the one playing (logged as stopped) and rewinds.
  void SetClip(ClipPtr clip);
  const ClipPtr& Clip() const { return clip_; }

  // Clamped to 0 ... 1; NaN gives 0. Takes effect within a few milliseconds
  // of mixing (the gain glides there to avoid clicks).
  void SetVolume(float volume);
  float Volume() const { return volume_; }
  void SetLooping(bool loop) { loop_ = loop; }
  bool Looping() const { return loop_; }
  // Playback speed (and so pitch), clamped to MIN_PITCH ... MAX_PITCH; NaN gives 1.
  void SetPitch(float pitch);
  float Pitch() const { return pitch_; }

  // From the current position when stopped (0 unless set), from the start
  // when playing or paused. Without a clip, or on a player that is not
  // enabled and active, nothing plays (a log line says why).
  void Play();
  // Stops and rewinds to 0.
  void Stop();
  // Holds the position; Resume continues from it.
  void Pause();
  void Resume();
  bool IsPlaying() const { return state_ == State::Playing; }
  bool IsPaused() const { return state_ == State::Paused; }

  // Seconds into the clip (0 without a clip).
  double Position() const;
  // Clamped to 0 ... the clip's length; NaN gives 0. Works in every state.
  void SetPosition(double seconds);

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  friend class AudioMixer;
  enum class State { Stopped, Playing, Paused };

  float TargetGain() const;

  AudioMixer* mixer_ = nullptr;  // set while registered with the mixer
  ClipPtr clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  State state_ = State::Stopped;
  double cursor_ = 0.0;          // position in clip frames
  std::uint64_t heldFrame_ = 0;  // the frame it started or resumed in: not advanced in that frame's pass
  float gain_ = 0.0f;            // the gain mixing is at now; glides to TargetGain()
};

}  // namespace engine
