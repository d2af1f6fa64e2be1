/*
 * Changes a player's playback state and reports each change to the mixer's log, while the mixer
 * itself moves cursor_ and gain_ in its passes. OnCreated registers the player and so sets mixer_;
 * it is null before that, after OnDestroyed and once the mixer is gone, hence the null tests.
 * Changing the clip, disabling and destroying all go through Stop.
 */
#include "engine/audio/audio_player.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_mixer.hpp"
#include "engine/core/context.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

AudioPlayer::~AudioPlayer() {
  if (mixer_) mixer_->Unregister(this);
}

void AudioPlayer::SetClip(ClipPtr clip) {
  if (clip == clip_) return;
  // Must precede the assignment so that the log entry names the old clip. Setting the same clip
  // again does not interrupt it.
  Stop();
  clip_ = std::move(clip);
  cursor_ = 0.0;
}

void AudioPlayer::SetVolume(float volume) { volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioPlayer::SetPitch(float pitch) { pitch_ = std::isnan(pitch) ? 1.0f : std::clamp(pitch, MIN_PITCH, MAX_PITCH); }

float AudioPlayer::TargetGain() const { return volume_ * (mixer_ ? mixer_->MasterVolume() : 1.0f); }

void AudioPlayer::Play() {
  if (!mixer_ || !ActiveAndEnabled()) {
    GetLog().Warning("audio player of '", Object().Name(), "' is not enabled and active: nothing plays");
    return;
  }
  if (!clip_) {
    GetLog().Info("audio player of '", Object().Name(), "' has no clip to play");
    return;
  }
  // Stopped at 2 s by SetPosition, it starts there; stopped at the very end, it starts from 0.
  if (state_ != State::Stopped || cursor_ >= static_cast<double>(clip_->FrameCount())) cursor_ = 0.0;
  state_ = State::Playing;
  heldFrame_ = GetClock().FrameCount();
  // Starts at full target gain; a leftover gain would glide in audibly.
  gain_ = TargetGain();
  mixer_->Record(PlaybackKind::Started, *this);
}

void AudioPlayer::Stop() {
  if (state_ == State::Stopped) {
    cursor_ = 0.0;
    return;
  }
  if (mixer_) mixer_->Record(PlaybackKind::Stopped, *this);
  state_ = State::Stopped;
  cursor_ = 0.0;
}

void AudioPlayer::Pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  if (mixer_) mixer_->Record(PlaybackKind::Paused, *this);
}

void AudioPlayer::Resume() {
  if (state_ != State::Paused || !mixer_) return;
  state_ = State::Playing;
  heldFrame_ = GetClock().FrameCount();
  gain_ = TargetGain();
  mixer_->Record(PlaybackKind::Resumed, *this);
}

double AudioPlayer::Position() const { return clip_ ? cursor_ / clip_->SampleRate() : 0.0; }

void AudioPlayer::SetPosition(double seconds) {
  if (!clip_) return;
  if (std::isnan(seconds)) seconds = 0.0;
  seconds = std::clamp(seconds, 0.0, clip_->Length());
  cursor_ = seconds * clip_->SampleRate();
  // For a looping clip the end is the start. Otherwise the cursor may rest at the end, where the
  // next pass ends a playing clip.
  if (loop_ && cursor_ >= static_cast<double>(clip_->FrameCount())) cursor_ = 0.0;
}

void AudioPlayer::OnCreated() { Ctx().GetService<AudioMixer>().Register(this); }

void AudioPlayer::OnEnabled() {
  if (playOnStart && clip_) Play();
}

void AudioPlayer::OnDisabled() { Stop(); }

void AudioPlayer::OnDestroyed() {
  // Comes first because Unregister clears mixer_, without which the stop would not be logged.
  Stop();
  if (mixer_) mixer_->Unregister(this);
}

}  // namespace engine
