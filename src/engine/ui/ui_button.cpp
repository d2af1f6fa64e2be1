/*
 * Clicks and submits both end in Press, which checks selectability.
 */
#include "engine/ui/ui_button.hpp"

namespace engine {

void UiButton::Press() {
  if (IsSelectable()) clicked.Emit();
}

}  // namespace engine
