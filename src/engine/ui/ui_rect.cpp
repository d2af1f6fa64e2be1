/*
 * Works out where an element lands on the screen. Frame() climbs through ParentFrameOf to the
 * nearest enabled canvas or rectangle, which climbs in turn, and FrameIn then places each
 * rectangle inside the one above on the way back down. The resulting UiFrame maps the element's
 * own space to pixels, and its inverse answers pointer questions. No frame is cached here, so each
 * call reflects the current anchors, rotations and scales.
 */
#include "engine/ui/ui_rect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

namespace {

// The 2D linear part of an object's local rotation and scale, seen on the
// screen plane: where its x and y axes land (columns of a 2 x 2 matrix).
void TurnAndScale(const SceneObject& object, Vec2& xAxis, Vec2& yAxis) {
  const Quat q = object.LocalRotation();
  const Vec3 s = object.LocalScale();
  if (q.x == 0.0f && q.y == 0.0f && q.z == 0.0f) {
    xAxis = Vec2(s.x, 0.0f);
    yAxis = Vec2(0.0f, s.y);
    return;
  }
  // The axes are turned in 3D and then flattened by dropping z, so a turn out of the screen plane
  // shortens them: 60 degrees about y leaves the x axis half as long.
  const Vec3 x = q * RIGHT;
  const Vec3 y = q * UP;
  xAxis = Vec2(x.x, x.y) * s.x;
  yAxis = Vec2(y.x, y.y) * s.y;
}

}  // namespace

Vec2 UiFrame::ToScreen(Vec2 p) const {
  const Vec3 r = toScreen * Vec3(p.x, p.y, 1.0f);
  return Vec2(r.x, r.y);
}

bool UiFrame::FromScreen(Vec2 screen, Vec2& out) const {
  const float det = toScreen[0][0] * toScreen[1][1] - toScreen[1][0] * toScreen[0][1];
  // A NaN determinant would pass the size comparison, so finiteness is tested first.
  if (!std::isfinite(det) || std::abs(det) < 1e-12f) return false;
  const Vec2 d = screen - Vec2(toScreen[2][0], toScreen[2][1]);
  out.x = (toScreen[1][1] * d.x - toScreen[1][0] * d.y) / det;
  out.y = (-toScreen[0][1] * d.x + toScreen[0][0] * d.y) / det;
  return true;
}

std::array<Vec2, 4> UiFrame::Corners() const {
  return {ToScreen(local.min), ToScreen(Vec2(local.max.x, local.min.y)), ToScreen(local.max),
          ToScreen(Vec2(local.min.x, local.max.y))};
}

UiBox UiFrame::Bounds() const {
  const auto c = Corners();
  // Starting from a corner rather than from zero keeps the screen origin out of the box.
  UiBox b{c[0], c[0]};
  for (const Vec2& p : c) {
    b.min = glm::min(b.min, p);
    b.max = glm::max(b.max, p);
  }
  return b;
}

bool UiFrame::Contains(Vec2 screen) const {
  Vec2 p;
  if (!FromScreen(screen, p)) return false;
  // A little slack for the rounding of the inverse map on exact edges.
  constexpr float SLACK = 1e-4f;
  return p.x >= local.min.x - SLACK && p.x <= local.max.x + SLACK && p.y >= local.min.y - SLACK &&
         p.y <= local.max.y + SLACK;
}

void UiRect::Stretch() {
  anchorMin = Vec2(0.0f);
  anchorMax = Vec2(1.0f);
  anchoredPosition = Vec2(0.0f);
  sizeDelta = Vec2(0.0f);
}

void UiRect::Place(Vec2 anchor, Vec2 position, Vec2 size) {
  anchorMin = anchor;
  anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
}

Vec3 UiRect::AnchoredPosition3D() const {
  return Vec3(anchoredPosition, Object().LocalPosition().z);
}

void UiRect::SetAnchoredPosition3D(Vec3 position) {
  anchoredPosition = Vec2(position.x, position.y);
  // Only z is replaced, because the object's own x and y play no part in the layout.
  Vec3 local = Object().LocalPosition();
  local.z = position.z;
  Object().SetLocalPosition(local);
}

// In a parent spanning 0 ... 800 by 0 ... 600, centred anchors and pivot, position (10, 0) and
// size 100 x 100 give an anchor box collapsed to (400, 300), a pivot point of (410, 300) and a
// local rectangle of -50 ... 50 on both axes.
UiFrame UiRect::FrameIn(const UiFrame& parent) const {
  const UiBox& p = parent.local;
  const Vec2 parentSize = p.Size();
  const Vec2 boxMin = p.min + anchorMin * parentSize;
  const Vec2 boxMax = p.min + anchorMax * parentSize;
  // With the anchors apart, sizeDelta acts as a margin: anchors 0 and 1 across 800 units with a
  // delta of -20 give 780.
  const Vec2 size = (boxMax - boxMin) + sizeDelta;
  const Vec2 pivotPoint = boxMin + (boxMax - boxMin) * pivot + anchoredPosition;
  UiFrame f;
  f.local.min = -pivot * size;
  f.local.max = (Vec2(1.0f) - pivot) * size;
  // parent map × (translate to the pivot point × turn and scale), as 2D affine maps.
  Vec2 xAxis, yAxis;
  TurnAndScale(Object(), xAxis, yAxis);
  const Mat3& m = parent.toScreen;
  const Vec2 px(m[0][0], m[0][1]), py(m[1][0], m[1][1]), pt(m[2][0], m[2][1]);
  const Vec2 cx = px * xAxis.x + py * xAxis.y;
  const Vec2 cy = px * yAxis.x + py * yAxis.y;
  // The pivot point goes through the parent's map alone, so the element's own turn and scale leave
  // it where it is.
  const Vec2 ct = px * pivotPoint.x + py * pivotPoint.y + pt;
  f.toScreen = Mat3(Vec3(cx, 0.0f), Vec3(cy, 0.0f), Vec3(ct, 1.0f));
  return f;
}

namespace {
// A canvas counts while it is enabled; a disabled one is a plain object.
const UiCanvas* CanvasOn(const SceneObject& object) {
  const UiCanvas* canvas = object.Find<UiCanvas>();
  return canvas && canvas->Enabled() ? canvas : nullptr;
}
}  // namespace

UiFrame UiRect::Frame() const {
  if (const UiCanvas* canvas = CanvasOn(Object())) return canvas->Frame();
  return FrameIn(ParentFrameOf(Object()));
}

UiFrame UiRect::ParentFrameOf(const SceneObject& object) {
  // The nearest match is enough, as its Frame() already includes everything above it. At each
  // level an enabled canvas wins over a rectangle on the same object.
  for (const SceneObject* p = object.Parent(); p; p = p->Parent()) {
    if (const UiCanvas* canvas = CanvasOn(*p)) return canvas->Frame();
    if (const UiRect* rect = p->Find<UiRect>()) return rect->Frame();
  }
  // Not under a canvas: the whole screen at one unit per pixel.
  UiFrame screen;
  screen.local.max = object.Ctx().ScreenSize();
  return screen;
}

void UiRect::OnCreated() { Ctx().GetService<UiSystem>().Attach(*this); }

void UiRect::OnDestroyed() {
  if (UiSystem* ui = Ctx().FindService<UiSystem>()) ui->Detach(*this);
}

UiFrame UiRect::FrameOf(const SceneObject& object) {
  if (const UiCanvas* canvas = CanvasOn(object)) return canvas->Frame();
  if (const UiRect* rect = object.Find<UiRect>()) return rect->Frame();
  return ParentFrameOf(object);
}

}  // namespace engine
