#pragma once
// SetText: the label of the volume slider. It shows the music volume as a
// percentage and, when the slider moves, makes the slider's value (0 ... 20,
// 5 percent a step) the chosen volume and stores it.

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/ui_slider.hpp"
#include "engine/ui/ui_text.hpp"

namespace sobremesa::app {

// The slider's steps per full volume.
inline constexpr float VOLUME_SLIDER_STEPS = 20.0f;

class SetText : public engine::Component {
 public:
  engine::Ref<engine::UiSlider> slider;
  // The label; when empty, the text on this object.
  engine::Ref<engine::UiText> label;

  // Bound to the slider's value-changed event.
  void UpdateText(float v);

  void OnCreated() override;
  void OnEnabled() override;

 private:
  void Show(std::string text);
  engine::ScopedConnection sliderMoved_;
};

}  // namespace sobremesa::app
