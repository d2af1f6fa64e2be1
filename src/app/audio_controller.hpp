#pragma once
// AudioController: all music and sound of a run. One looping music player
// for the background music of each scene, track changes with a fade-out and
// a fade-in, one-shot sounds on players made and removed on the fly that
// lower (or stop) the music while they play, and the player's volume.

#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_player.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/routine.hpp"

namespace sobremesa::app {

class MusicLoader;

// Music fades: the fade-out aims at a tenth of the chosen volume and ends
// once below 0.11 of it; the fade-in ends once above 0.9 of it. Each frame
// moves the volume by lerp with the frame time times the rate as factor.
inline constexpr float FADE_OUT_TARGET = 0.1f;
inline constexpr float FADE_OUT_END = 0.11f;
inline constexpr float FADE_OUT_RATE = 1.5f;
inline constexpr float FADE_IN_END = 0.9f;
inline constexpr float FADE_IN_RATE = 0.75f;
// The music while a sound plays over it.
inline constexpr float LOWERED_MUSIC = 0.25f;

class AudioController : public engine::Component {
 public:
  // The music player; when empty, the player on this object is used.
  engine::Ref<engine::AudioPlayer> source;
  // The volume the player chose, 0 ... 1: fades aim at it, sounds play at it.
  float maxVolume = 1.0f;
  // The sound players alive now, in creation order.
  std::vector<engine::Ref<engine::AudioPlayer>> effects;

  // The music player's current volume (lowered or fading at times).
  float GetVolume() const;
  void SetMaxVolume(float v);
  // Changes the background music to `id` (abandoning a change under way).
  void PlayBackGroundSound(std::string id);
  // Plays sound `id` once. `exclusive` stops the music meanwhile; otherwise
  // `volume` lowers it to a quarter (unless it is lowered already).
  void PlayEffect(std::string_view id, bool volume, bool exclusive);

  void OnCreated() override;
  void OnStarted() override;
  void Tick() override;

 private:
  engine::Routine ChangeBackGroundMusic(std::string id);
  engine::ClipPtr Clip(std::string_view id) const;
  engine::AudioPlayer* Music();
  const engine::AudioPlayer* Music() const;
};

}  // namespace sobremesa::app
