/*
 * Drives one music player from two sides: a coroutine that fades between tracks one step per
 * frame, and Tick, which watches the one-shot sounds. PlayEffect may lower or stop the music and
 * records each new player in effects; Tick removes the finished ones and turns back to the music
 * once the list empties. Fades, sounds and SetMaxVolume all write the same player volume, with
 * maxVolume as their common reference.
 */
#include "app/audio_controller.hpp"

#include <glm/common.hpp>

#include "app/game.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/context.hpp"
#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/world.hpp"

namespace sobremesa::app {

namespace {
float Lerp(float from, float to, float t) { return from + (to - from) * glm::clamp(t, 0.0f, 1.0f); }
}  // namespace

void AudioController::OnCreated() {
  if (!source) source = engine::Ref<engine::AudioPlayer>(Object().Find<engine::AudioPlayer>());
}

void AudioController::OnStarted() {
  // A player on this object replaces whatever source held; a wired one stays only when this object
  // has none.
  if (engine::AudioPlayer* own = Object().Find<engine::AudioPlayer>()) source = engine::Ref<engine::AudioPlayer>(*own);
  if (!source) GetLog().Error("the audio controller on '", Object().Name(), "' has no music player");
}

engine::AudioPlayer* AudioController::Music() { return source.Get(); }
const engine::AudioPlayer* AudioController::Music() const { return source.Get(); }

float AudioController::GetVolume() const {
  const engine::AudioPlayer* music = Music();
  return music ? music->Volume() : 0.0f;
}

void AudioController::SetMaxVolume(float v) {
  maxVolume = v;
  if (engine::AudioPlayer* music = Music()) music->SetVolume(v);
}

engine::ClipPtr AudioController::Clip(std::string_view id) const {
  const Game* game = Game::instance.Get();
  const Loaders* loaders = game ? game->loaders.Get() : nullptr;
  engine::ClipPtr clip = loaders ? loaders->musicLoader->Get(id) : nullptr;
  if (!clip) GetLog().Warning("no music or sound registered as '", id, "'");
  return clip;
}

void AudioController::PlayBackGroundSound(std::string id) {
  // Ends a change that is still fading, so that two routines do not write the volume in turn.
  StopAllRoutines();
  Begin(ChangeBackGroundMusic(std::move(id)));
}

engine::Routine AudioController::ChangeBackGroundMusic(std::string id) {
  engine::ClipPtr clip = Clip(id);
  engine::AudioPlayer* music = Music();
  if (!music) co_return;
  const engine::Clock& clock = GetClock();
  // A track that is already set skips the fade-out and restart and is only faded in.
  if (music->Clip() != clip) {
    if (music->IsPlaying()) {
      // The lerp only approaches its target, so the loop ends slightly above it. With maxVolume 1
      // and a frame time of 0.02 the factor is 0.03, and the first step goes from 1.0 to 0.973.
      // The source is tested on each pass because the player may be gone after the wait.
      while (source && source->Volume() > maxVolume * FADE_OUT_END) {
        source->SetVolume(Lerp(source->Volume(), maxVolume * FADE_OUT_TARGET, clock.FrameTime() * FADE_OUT_RATE));
        co_await engine::FrameEnd{};
      }
      if (!source) co_return;
    }
    source->Stop();
    source->SetClip(clip);
    source->SetLooping(true);
    source->Play();
  }
  while (source && source->Volume() < maxVolume * FADE_IN_END) {
    source->SetVolume(Lerp(source->Volume(), maxVolume, clock.FrameTime() * FADE_IN_RATE));
    co_await engine::FrameEnd{};
  }
  // The fade-in loop ends near 0.9 of maxVolume, so the rest is set in one step.
  if (source) source->SetVolume(maxVolume);
}

void AudioController::PlayEffect(std::string_view id, bool volume, bool exclusive) {
  engine::AudioPlayer* music = Music();
  if (exclusive) {
    if (music) music->Stop();
  } else if (volume && music && music->Volume() == maxVolume) {
    // Only music at exactly maxVolume is lowered, so overlapping sounds do not lower it twice: the
    // first takes 1.0 to 0.25, the second finds 0.25 and leaves it.
    music->SetVolume(music->Volume() * LOWERED_MUSIC);
  }
  engine::SceneObject& holder = Ctx().GetWorld().Create(std::string("sound ") + std::string(id), &Object());
  engine::AudioPlayer& player = holder.Add<engine::AudioPlayer>();
  effects.push_back(engine::Ref<engine::AudioPlayer>(player));
  player.SetClip(Clip(id));
  player.SetVolume(maxVolume);
  player.SetLooping(false);
  player.Play();
}

void AudioController::Tick() {
  if (Ctx().GetInput().KeyReleased(engine::Key::E)) PlayEffect(TIE_JINGLE_ID, false, true);
  // Without this return the music code below would run on every tick with no sounds, not just when
  // the last one ends.
  if (effects.empty()) return;
  // The index stays put after an erase, because the next entry moves into the freed place.
  for (std::size_t i = 0; i < effects.size();) {
    engine::AudioPlayer* player = effects[i].Get();
    if (player && player->IsPlaying()) {
      ++i;
      continue;
    }
    if (player) Ctx().GetWorld().Destroy(player->Object());
    effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (!effects.empty()) return;
  engine::AudioPlayer* music = Music();
  if (!music) return;
  if (music->IsPlaying()) {
    music->SetVolume(music->Volume() / LOWERED_MUSIC);
  } else {
    music->Play();
  }
}

}  // namespace sobremesa::app
