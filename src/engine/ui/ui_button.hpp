#pragma once
// A button: `clicked` fires when the pointer goes down and up on it, or when
// "Submit" is pressed while it is selected, and only while it is
// interactable.

#include "engine/core/event.hpp"
#include "engine/ui/ui_control.hpp"

namespace engine {

class UiButton : public UiControl {
 public:
  Event<> clicked;

  // Clicks it from code (does nothing when it is not selectable).
  void Press();

 protected:
  void OnClick() override { Press(); }
  void OnSubmit() override { Press(); }
};

}  // namespace engine
