/*
 * Keeps label, slider and music volume in step in both directions. OnEnabled reads the music
 * player's volume into the label and slider; after that, slider moves arrive through the
 * connection made in OnCreated and UpdateText passes them on to the label, the controller and the
 * settings.
 */
#include "app/set_text.hpp"

#include <cmath>

#include "app/audio_controller.hpp"
#include "app/game.hpp"
#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/core/settings_store.hpp"

namespace sobremesa::app {

namespace {
AudioController* Controller() {
  Game* game = Game::instance.Get();
  return game ? game->audioController.Get() : nullptr;
}
std::string Percent(long value) { return std::to_string(value) + "%"; }
}  // namespace

void SetText::OnCreated() {
  if (!label) label = engine::Ref<engine::UiText>(Object().Find<engine::UiText>());
  if (engine::UiSlider* s = slider.Get()) {
    sliderMoved_ = s->valueChanged.Connect([this](float v) { UpdateText(v); });
  } else {
    GetLog().Error("the volume label on '", Object().Name(), "' has no slider");
  }
}

void SetText::OnEnabled() {
  AudioController* controller = Controller();
  if (!controller) return;
  const float v = controller->GetVolume();
  // The fraction is cut off, not rounded: 0.5 shows as 50%, 0.999 as 99%.
  Show(Percent(static_cast<long>(std::trunc(v * 100.0f))));
  if (engine::UiSlider* s = slider.Get()) s->SetValue(v * VOLUME_SLIDER_STEPS);
}

void SetText::UpdateText(float v) {
  // The label counts whole steps while the volume keeps the fraction: a value of 7.6 shows 7 * 5 =
  // 35% but sets 0.38.
  Show(Percent(static_cast<long>(std::trunc(v)) * 5));
  const float volume = v / VOLUME_SLIDER_STEPS;
  if (AudioController* controller = Controller()) controller->SetMaxVolume(volume);
  // The value is stored even when no controller exists to apply it.
  Ctx().GetSettings().SetFloat(VOLUME_KEY, volume);
}

void SetText::Show(std::string text) {
  if (engine::UiText* t = label.Get()) t->text = std::move(text);
}

}  // namespace sobremesa::app
