#pragma once
// A headless run with one canvas at 1280 x 720 (one canvas unit per pixel)
// and helpers that place boxes, buttons and sliders by their bottom-left
// corner.

#include <string>
#include <vector>

#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_slider.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"

namespace engine::testing {

struct UiScene {
  HeadlessRunner run;
  SceneObject& canvasObject;
  UiCanvas& canvas;

  UiScene() : run(), canvasObject(run.GetWorld().Create("Canvas")), canvas(canvasObject.Add<UiCanvas>()) {}

  UiSystem& Ui() { return run.Ctx().GetService<UiSystem>(); }
  InputScript& Script() { return run.Script(); }
  // The frame number the next Step() runs.
  std::uint64_t Next() { return run.FrameCount() + 1; }

  // An object with a rectangle whose bottom-left corner is at `min` (in its
  // parent's rectangle, from the parent's bottom-left corner).
  SceneObject& Box(const std::string& name, Vec2 min, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject& o = run.GetWorld().Create(name, parent ? parent : &canvasObject);
    auto& rect = o.Add<UiRect>();
    rect.anchorMin = rect.anchorMax = Vec2(0.0f);
    rect.pivot = Vec2(0.0f);
    rect.anchoredPosition = min;
    rect.sizeDelta = size;
    return o;
  }
  UiImage& Image(const std::string& name, Vec2 min, Vec2 size, SceneObject* parent = nullptr) {
    return Box(name, min, size, parent).Add<UiImage>();
  }
  UiButton& Button(const std::string& name, Vec2 min, Vec2 size, SceneObject* parent = nullptr) {
    SceneObject& o = Box(name, min, size, parent);
    o.Add<UiImage>();
    return o.Add<UiButton>();
  }
};

}  // namespace engine::testing
