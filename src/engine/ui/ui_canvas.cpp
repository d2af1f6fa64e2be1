/*
 * Turns the screen size into a scale and a frame in canvas units, and keeps the canvas registered
 * with the UI system. Attach and Detach span the component's life, while AddCanvas and
 * RemoveCanvas follow its enabled state.
 */
#include "engine/ui/ui_canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

float UiCanvas::ScaleFor(Vec2 screen, Vec2 reference, UiScaleMode mode, float weight, float constant) {
  if (mode == UiScaleMode::Constant) return std::isfinite(constant) && constant > 0.0f ? constant : 1.0f;
  // Both ratios divide by the reference and Blend takes their logarithms, so zero, negative and
  // non-finite sides leave here.
  if (!(screen.x > 0.0f && screen.y > 0.0f && reference.x > 0.0f && reference.y > 0.0f) ||
      !std::isfinite(screen.x) || !std::isfinite(screen.y) || !std::isfinite(reference.x) ||
      !std::isfinite(reference.y)) {
    return 1.0f;
  }
  const float wide = screen.x / reference.x;
  const float tall = screen.y / reference.y;
  switch (mode) {
    case UiScaleMode::Fit:
      return std::min(wide, tall);
    case UiScaleMode::Fill:
      return std::max(wide, tall);
    case UiScaleMode::Blend:
    default: {
      // Weight 0 gives the width ratio and 1 the height ratio. Ratios 1.5 and 1 at weight 0.5 give
      // about 1.22.
      const float t = std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
      // Blending the logarithms keeps a 2x-wide / 0.5x-tall screen at 1.
      return std::exp2(std::log2(wide) * (1.0f - t) + std::log2(tall) * t);
    }
  }
}

float UiCanvas::ScaleFactor() const {
  return ScaleFor(Ctx().ScreenSize(), referenceResolution, scaleMode, heightWeight, constantScale);
}

UiFrame UiCanvas::Frame() const {
  const float scale = ScaleFactor();
  const Vec2 screen = glm::max(Ctx().ScreenSize(), Vec2(0.0f));
  UiFrame f;
  f.local.min = Vec2(0.0f);
  // A 1920 x 1080 screen at scale 1.5 becomes 1280 x 720 units.
  f.local.max = screen / scale;
  f.toScreen = Mat3(1.0f);
  f.toScreen[0][0] = scale;
  f.toScreen[1][1] = scale;
  return f;
}

void UiCanvas::OnCreated() { Ctx().GetService<UiSystem>().Attach(*this); }

void UiCanvas::OnDestroyed() {
  if (UiSystem* ui = Ctx().FindService<UiSystem>()) ui->Detach(*this);
}

void UiCanvas::OnEnabled() { Ctx().GetService<UiSystem>().AddCanvas(*this); }

void UiCanvas::OnDisabled() {
  if (UiSystem* ui = Ctx().FindService<UiSystem>()) ui->RemoveCanvas(*this);
}

}  // namespace engine
