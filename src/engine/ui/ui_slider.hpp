#pragma once
// A horizontal slider, minimum on the left. Its value is kept inside
// [Min(), Max()] and, with whole numbers, rounded to the nearest integer
// (halves away from zero). `valueChanged` fires with the new value only when
// the kept value really changes.
//
// The fill rectangle's anchors run from the left edge to the value, the
// handle's anchors sit at the value (both are set whenever the value or the
// range changes). The pointer drags the value along the handle's parent
// rectangle (else the fill's parent, else the slider's own); while the
// slider is selected, Left and Right step it (1 with whole numbers, a tenth
// of the range otherwise) and Up and Down move the selection.

#include "engine/core/event.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/ui_control.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

class UiSlider : public UiControl {
 public:
  Ref<UiRect> fillRect;
  Ref<UiRect> handleRect;
  Event<float> valueChanged;

  float Min() const { return min_; }
  float Max() const { return max_; }
  bool WholeNumbers() const { return wholeNumbers_; }
  float Value() const { return value_; }
  // 0 at the minimum, 1 at the maximum (0 for an empty range).
  float NormalizedValue() const;

  // Keeps the value inside the new range (and notifies if it moved). A range
  // with max < min, or a bound that is not finite, is refused with an error
  // in the log.
  void SetRange(float min, float max);
  void SetWholeNumbers(bool whole);
  // A value that is not finite is refused with an error in the log.
  void SetValue(float value);
  // Sets the value without firing `valueChanged`.
  void SetValueQuietly(float value);
  void SetNormalizedValue(float normalized);
  // What a value becomes when set: clamped and, with whole numbers, rounded.
  float Constrain(float value) const;
  // The step of Left and Right.
  float Step() const;

  // The value at a screen point along the drag area.
  float ValueAtScreenPoint(Vec2 screen) const;

  // Sets the fill and handle anchors from the value.
  void UpdateVisuals();

  void OnEnabled() override;

 protected:
  void OnPointerDown(Vec2 screen) override;
  void OnPointerDrag(Vec2 screen) override;
  bool OnMove(UiDirection direction) override;

 private:
  void Apply(float value, bool notify);

  float min_ = 0.0f;
  float max_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
};

}  // namespace engine
