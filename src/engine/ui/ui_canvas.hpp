#pragma once
// The root of a user interface drawn over the screen. Its children are laid
// out in canvas units: `referenceResolution` is the screen size the layout
// was made for, and the canvas scales the units to the real screen size
// (Context::ScreenSize()). Canvases draw in ascending `sortOrder` (higher is
// on top); equal orders draw in the order they were enabled.

#include "engine/core/component.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

enum class UiScaleMode {
  Constant,  // one canvas unit is `constantScale` pixels
  Blend,     // geometric blend of the width and height ratios by `heightWeight`
  Fit,       // the smaller ratio: the whole reference area stays visible
  Fill,      // the larger ratio: the reference area covers the screen
};

class UiCanvas : public Component {
 public:
  Vec2 referenceResolution{1280.0f, 720.0f};
  UiScaleMode scaleMode = UiScaleMode::Blend;
  // 0: scale by the width ratio, 1: by the height ratio, between: blended.
  float heightWeight = 0.0f;
  float constantScale = 1.0f;
  int sortOrder = 0;

  // Pixels per canvas unit for the current screen size. A screen or a
  // reference with a side <= 0 (or a non-finite setting) gives 1.
  float ScaleFactor() const;
  // The canvas's own frame: (0, 0) ... screen size / scale, mapped to pixels.
  UiFrame Frame() const;

  // Pixels per canvas unit for the given sizes (what ScaleFactor uses).
  static float ScaleFor(Vec2 screen, Vec2 reference, UiScaleMode mode, float heightWeight, float constantScale);

  // Subclasses that override these hooks call these versions.
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

  // Enable order, kept by the UI system for tie-breaking.
  std::uint64_t EnableSerial() const { return enableSerial_; }

 private:
  friend class UiSystem;
  std::uint64_t enableSerial_ = 0;
};

}  // namespace engine
