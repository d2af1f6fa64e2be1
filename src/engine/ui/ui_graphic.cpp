/*
 * Ties a graphic to the UI system's node table for its lifetime and fits a picture's rectangle to
 * the picture's proportions.
 */
#include "engine/ui/ui_graphic.hpp"

#include "engine/core/context.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

UiFrame UiGraphic::Frame() const { return UiRect::FrameOf(Object()); }

void UiGraphic::OnCreated() { Ctx().GetService<UiSystem>().Attach(*this); }

void UiGraphic::OnDestroyed() {
  if (UiSystem* ui = Ctx().FindService<UiSystem>()) ui->Detach(*this);
}

UiBox UiImage::DrawBox(const UiBox& box, const PicturePtr& shown) const {
  if (!preserveAspect || !shown || !shown->Valid()) return box;
  const Vec2 size = box.Size();
  if (size.x <= 0.0f || size.y <= 0.0f) return box;
  const float aspect = shown->Aspect();
  Vec2 fitted = size;
  // A square picture in a 200 x 100 box: 2 > 1, so the width becomes 100 and the height stays.
  if (size.x / size.y > aspect) {
    fitted.x = size.y * aspect;  // the box is wider than the picture
  } else {
    fitted.y = size.x / aspect;
  }
  const Vec2 c = box.Center();
  return UiBox{c - fitted * 0.5f, c + fitted * 0.5f};
}

}  // namespace engine
