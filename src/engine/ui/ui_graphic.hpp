#pragma once
// Things a canvas shows: pictures (UiImage) and texts (UiText, in
// ui_text.hpp). A graphic fills the rectangle of its object's UiRect (or, on
// an object without one, the rectangle it inherits). A graphic that is a
// `raycastTarget` catches the pointer: the top-most one under the pointer
// decides which control the pointer is on, and blocks those below it.

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/picture.hpp"
#include "engine/core/ref.hpp"
#include "engine/ui/ui_rect.hpp"

namespace engine {

class UiControl;

enum class UiGraphicKind { Other, Image, Text };

// Subclasses that override OnCreated or OnDestroyed call these versions:
// they register the graphic with the UI system.
class UiGraphic : public Component {
 public:
  explicit UiGraphic(UiGraphicKind kind = UiGraphicKind::Other) : kind_(kind) {}

  Color color = Color::White();
  bool raycastTarget = true;

  // The frame this graphic fills.
  UiFrame Frame() const;

  // The control whose visual state tints or swaps this graphic (set by the
  // control), or empty.
  UiControl* LookOwner() const { return lookOwner_.Get(); }
  UiGraphicKind Kind() const { return kind_; }

  void OnCreated() override;
  void OnDestroyed() override;

 private:
  friend class UiControl;
  UiGraphicKind kind_;
  Ref<UiControl> lookOwner_;
};

class UiImage : public UiGraphic {
 public:
  UiImage() : UiGraphic(UiGraphicKind::Image) {}

  // Empty: a plain rectangle of `color`.
  PicturePtr picture;
  // Shrinks the drawn rectangle to the picture's aspect, centred.
  bool preserveAspect = false;

  // The part of `box` the picture is drawn in.
  UiBox DrawBox(const UiBox& box, const PicturePtr& shown) const;
};

}  // namespace engine
