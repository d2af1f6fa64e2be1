/*
 * Holds the state behind selectable controls and works out how each state looks. VisualState
 * reduces the interactable, held, hovered and selected flags to one state, and LookTint and
 * LookPicture translate that state for the target graphic. The graphic points back at its control
 * through lookOwner_, so linking and unlinking must keep both sides in step.
 */
#include "engine/ui/ui_control.hpp"

#include "engine/core/context.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

const char* UiVisualStateName(UiVisualState state) {
  switch (state) {
    case UiVisualState::Normal: return "normal";
    case UiVisualState::Highlighted: return "highlighted";
    case UiVisualState::Pressed: return "pressed";
    case UiVisualState::Selected: return "selected";
    case UiVisualState::Disabled: return "disabled";
  }
  return "?";
}

Vec2 UiDirectionVector(UiDirection direction) {
  switch (direction) {
    case UiDirection::Up: return Vec2(0.0f, 1.0f);
    case UiDirection::Down: return Vec2(0.0f, -1.0f);
    case UiDirection::Left: return Vec2(-1.0f, 0.0f);
    case UiDirection::Right: return Vec2(1.0f, 0.0f);
  }
  return Vec2(0.0f);
}

Ref<UiControl>& UiNavigation::Link(UiDirection direction) {
  switch (direction) {
    case UiDirection::Up: return up;
    case UiDirection::Down: return down;
    case UiDirection::Left: return left;
    // Right shares the return after the switch, so a value outside the enum also yields a valid
    // reference.
    case UiDirection::Right: break;
  }
  return right;
}

const Ref<UiControl>& UiNavigation::Link(UiDirection direction) const {
  // The non-const overload only picks a member and writes nothing, so casting const away here
  // modifies nothing.
  return const_cast<UiNavigation*>(this)->Link(direction);
}

Color UiTints::For(UiVisualState state) const {
  switch (state) {
    case UiVisualState::Normal: return normal;
    case UiVisualState::Highlighted: return highlighted;
    case UiVisualState::Pressed: return pressed;
    case UiVisualState::Selected: return selected;
    case UiVisualState::Disabled: return disabled;
  }
  return normal;
}

PicturePtr UiStatePictures::For(UiVisualState state, const PicturePtr& own) const {
  const PicturePtr* chosen = nullptr;
  switch (state) {
    case UiVisualState::Normal: break;
    case UiVisualState::Highlighted: chosen = &highlighted; break;
    case UiVisualState::Pressed: chosen = &pressed; break;
    // Only Selected has this two-step fallback: its own picture, then the highlighted one, then
    // the graphic's own at the return below.
    case UiVisualState::Selected: chosen = selected ? &selected : &highlighted; break;
    case UiVisualState::Disabled: chosen = &disabled; break;
  }
  return chosen && *chosen ? *chosen : own;
}

UiControl::UiControl() = default;
UiControl::~UiControl() = default;

void UiControl::SetInteractable(bool interactable) { interactable_ = interactable; }

bool UiControl::IsSelectable() const { return interactable_ && ActiveAndEnabled() && !Object().BeingDestroyed(); }

void UiControl::SetTargetGraphic(UiGraphic* graphic) {
  // Has to run before target_ changes, because UnlinkTarget finds the old graphic through it.
  UnlinkTarget();
  target_ = graphic;
  LinkTarget(graphic);
}

void UiControl::LinkTarget(UiGraphic* graphic) {
  if (graphic) graphic->lookOwner_ = this;
}

void UiControl::UnlinkTarget() {
  // The owner is cleared only if it is still this control; another control may have claimed the
  // graphic since.
  if (UiGraphic* g = target_.Get(); g && g->lookOwner_.Get() == this) g->lookOwner_.Reset();
}

UiVisualState UiControl::VisualState() const {
  // The order of the tests sets the precedence. A held control shows Pressed only while the
  // pointer is over it; dragged off, it falls back to Selected or Normal.
  if (!interactable_) return UiVisualState::Disabled;
  if (pointerHeld_ && hovered_) return UiVisualState::Pressed;
  if (selected_) return UiVisualState::Selected;
  if (hovered_) return UiVisualState::Highlighted;
  return UiVisualState::Normal;
}

Color UiControl::LookTint() const {
  return lookMode == UiLookMode::Tint ? tints.For(VisualState()) : Color::White();
}

PicturePtr UiControl::LookPicture(const PicturePtr& own) const {
  return lookMode == UiLookMode::Pictures ? pictures.For(VisualState(), own) : own;
}

UiBox UiControl::NavigationBox() const { return UiRect::FrameOf(Object()).Bounds(); }

void UiControl::OnCreated() { Ctx().GetService<UiSystem>().Attach(*this); }

void UiControl::OnEnabled() {
  // A target that is already set is kept, and only without one is a graphic looked up on the
  // object. Linking again on enable takes the graphic back if another control claimed it
  // meanwhile.
  if (!target_) {
    if (UiGraphic* g = Object().Find<UiGraphic>()) SetTargetGraphic(g);
  } else {
    LinkTarget(target_.Get());
  }
  Ctx().GetService<UiSystem>().AddControl(*this);
}

void UiControl::OnDisabled() {
  // Disabling leaves the graphic linked; the link is undone in OnDestroyed or when the target
  // changes.
  if (UiSystem* ui = Ctx().FindService<UiSystem>()) ui->RemoveControl(*this);
}

void UiControl::OnDestroyed() {
  UnlinkTarget();
  if (UiSystem* ui = Ctx().FindService<UiSystem>()) ui->Detach(*this);
}

}  // namespace engine
