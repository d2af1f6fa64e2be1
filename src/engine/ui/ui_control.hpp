#pragma once
// Controls the player can select, point at and press: the base of buttons
// and sliders. The UI system (UiSystem) drives them from the input: it keeps
// the current selection, moves it with the "Horizontal" and "Vertical" axes
// along the navigation links, hands "Submit" to the selected control, and
// sends pointer enter / exit / down / up / click from hit-testing.
//
// A control shows its visual state (normal, highlighted, pressed, selected,
// disabled) on its target graphic, by a tint or by a picture per state. The
// look is applied when the canvas is drawn; the graphic's own colour and
// picture are left alone.

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/picture.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/ui_graphic.hpp"

namespace engine {

class UiSystem;

enum class UiVisualState { Normal, Highlighted, Pressed, Selected, Disabled };
const char* UiVisualStateName(UiVisualState state);

enum class UiDirection { Up, Down, Left, Right };
Vec2 UiDirectionVector(UiDirection direction);

enum class UiNavMode {
  None,       // the selection never moves away from this control
  Automatic,  // the nearest selectable control in the direction
  Explicit,   // the links below; an empty link searches like Automatic when
              // `searchWhenUnlinked`, else goes nowhere
};

struct UiNavigation {
  UiNavMode mode = UiNavMode::Automatic;
  Ref<UiControl> up, down, left, right;
  bool searchWhenUnlinked = true;

  Ref<UiControl>& Link(UiDirection direction);
  const Ref<UiControl>& Link(UiDirection direction) const;
};

enum class UiLookMode { None, Tint, Pictures };

struct UiTints {
  Color normal = Color::White();
  Color highlighted{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
  Color selected{0.96f, 0.96f, 0.96f, 1.0f};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
  Color For(UiVisualState state) const;
};

// An empty picture shows the graphic's own; an empty `selected` falls back
// to `highlighted` first.
struct UiStatePictures {
  PicturePtr highlighted, pressed, selected, disabled;
  PicturePtr For(UiVisualState state, const PicturePtr& own) const;
};

class UiControl : public Component {
 public:
  UiControl();
  ~UiControl() override;

  UiNavigation navigation;
  UiLookMode lookMode = UiLookMode::Tint;
  UiTints tints;
  UiStatePictures pictures;

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  // Enabled, active in the hierarchy and interactable: the selection, the
  // axes and the pointer may act on it.
  bool IsSelectable() const;

  // The graphic that shows the visual state; by default the first graphic
  // on this object (found when the control is enabled).
  UiGraphic* TargetGraphic() const { return target_.Get(); }
  void SetTargetGraphic(UiGraphic* graphic);

  // ---- State kept by the UI system
  bool Selected() const { return selected_; }
  bool Hovered() const { return hovered_; }
  bool PointerHeld() const { return pointerHeld_; }
  UiVisualState VisualState() const;
  // What the target graphic shows in the current state.
  Color LookTint() const;
  PicturePtr LookPicture(const PicturePtr& own) const;

  // Where the navigation search measures from: the screen box of this
  // object's rectangle (or of the one it inherits).
  UiBox NavigationBox() const;

  // ---- Events (emitted by the UI system, after the control's hooks)
  Event<> pointerEntered;
  Event<> pointerExited;
  Event<> pointerDown;
  Event<> pointerUp;
  Event<> becameSelected;
  Event<> becameDeselected;

  // Subclasses that override these hooks call these versions.
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 protected:
  // Hooks for the kinds of controls. Pointer positions are screen pixels.
  virtual void OnPointerDown(Vec2 /*screen*/) {}
  virtual void OnPointerDrag(Vec2 /*screen*/) {}
  virtual void OnPointerUp(Vec2 /*screen*/) {}
  // Pointer down and up on this control.
  virtual void OnClick() {}
  // "Submit" while selected.
  virtual void OnSubmit() {}
  // An axis move while selected: true when the control used it itself (a
  // slider moving its value); false lets the selection move.
  virtual bool OnMove(UiDirection /*direction*/) { return false; }

 private:
  friend class UiSystem;
  void LinkTarget(UiGraphic* graphic);
  void UnlinkTarget();

  bool interactable_ = true;
  Ref<UiGraphic> target_;
  bool selected_ = false;
  bool hovered_ = false;
  bool pointerHeld_ = false;
};

}  // namespace engine
