/*
 * Keeps a number inside a range and shows it through the anchors of a fill and a handle. Changes
 * to the value, the range or the rounding all go through Apply, which constrains, stores, moves
 * the visuals and only then notifies, so a handler sees a consistent slider. Pointer and direction
 * input is turned into a value first and then takes the same path.
 */
#include "engine/ui/ui_slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_object.hpp"

namespace engine {

float UiSlider::NormalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

void UiSlider::SetRange(float min, float max) {
  if (!std::isfinite(min) || !std::isfinite(max) || max < min) {
    GetLog().Error("slider '", Object().Path(), "': range ", min, " ... ", max, " refused, keeping ", min_, " ... ",
                   max_);
    return;
  }
  // The bounds are stored before Apply because Constrain reads them. Equal bounds are accepted and
  // pin the value.
  min_ = min;
  max_ = max;
  Apply(value_, true);
}

void UiSlider::SetWholeNumbers(bool whole) {
  wholeNumbers_ = whole;
  Apply(value_, true);
}

void UiSlider::SetValue(float value) {
  if (!std::isfinite(value)) {
    GetLog().Error("slider '", Object().Path(), "': value ", value, " refused, keeping ", value_);
    return;
  }
  Apply(value, true);
}

void UiSlider::SetValueQuietly(float value) {
  if (!std::isfinite(value)) {
    GetLog().Error("slider '", Object().Path(), "': value ", value, " refused, keeping ", value_);
    return;
  }
  Apply(value, false);
}

void UiSlider::SetNormalizedValue(float normalized) {
  if (!std::isfinite(normalized)) {
    GetLog().Error("slider '", Object().Path(), "': normalized value ", normalized, " refused");
    return;
  }
  SetValue(min_ + std::clamp(normalized, 0.0f, 1.0f) * (max_ - min_));
}

float UiSlider::Constrain(float value) const {
  const float clamped = std::clamp(value, min_, max_);
  if (!wholeNumbers_) return clamped;
  // In 0.4 ... 2.6 the whole numbers run from 1 to 2, so 2.6 rounds to 3 and is pulled back to 2.
  // In 0.2 ... 0.8 there are none (1 > 0) and the minimum is kept, though it is not whole.
  const float lo = std::ceil(min_);
  const float hi = std::floor(max_);
  if (lo > hi) return min_;  // no whole number inside the range
  return std::clamp(std::round(clamped), lo, hi);
}

float UiSlider::Step() const { return wholeNumbers_ ? 1.0f : (max_ - min_) * 0.1f; }

void UiSlider::Apply(float value, bool notify) {
  const float kept = Constrain(value);
  // Compared after constraining: setting 5 on a 0 ... 1 slider that is already at 1 notifies
  // nobody.
  const bool changed = kept != value_;
  value_ = kept;
  UpdateVisuals();
  if (changed && notify) valueChanged.Emit(kept);
}

void UiSlider::UpdateVisuals() {
  const float n = NormalizedValue();
  if (UiRect* fill = fillRect.Get()) {
    fill->anchorMin.x = 0.0f;
    fill->anchorMax.x = n;
  }
  if (UiRect* handle = handleRect.Get()) {
    handle->anchorMin.x = n;
    handle->anchorMax.x = n;
  }
}

float UiSlider::ValueAtScreenPoint(Vec2 screen) const {
  UiFrame area;
  // The handle's anchors are fractions of its parent's rectangle, so measuring the pointer in that
  // same rectangle keeps the two in step.
  if (const UiRect* handle = handleRect.Get(); handle && handle->Object().Parent()) {
    area = UiRect::FrameOf(*handle->Object().Parent());
  } else if (const UiRect* fill = fillRect.Get(); fill && fill->Object().Parent()) {
    area = UiRect::FrameOf(*fill->Object().Parent());
  } else {
    area = UiRect::FrameOf(Object());
  }
  Vec2 local;
  const float width = area.local.Size().x;
  if (width <= 0.0f || !area.FromScreen(screen, local)) return value_;
  // In an area from -100 to 100, a local x of 50 gives 0.75, which is 7.5 in a range of 0 ... 10.
  const float n = std::clamp((local.x - area.local.min.x) / width, 0.0f, 1.0f);
  return min_ + n * (max_ - min_);
}

void UiSlider::OnEnabled() {
  UiControl::OnEnabled();
  UpdateVisuals();
}

void UiSlider::OnPointerDown(Vec2 screen) { SetValue(ValueAtScreenPoint(screen)); }

void UiSlider::OnPointerDrag(Vec2 screen) { SetValue(ValueAtScreenPoint(screen)); }

bool UiSlider::OnMove(UiDirection direction) {
  if (direction == UiDirection::Left) {
    SetValue(value_ - Step());
    // Returned even at the end of the range, so a further press does not move the selection off
    // the slider.
    return true;
  }
  if (direction == UiDirection::Right) {
    SetValue(value_ + Step());
    return true;
  }
  return false;
}

}  // namespace engine
