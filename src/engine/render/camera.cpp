/*
 * Turns a camera's settings and its object's pose into matrices, converts points between world,
 * viewport and screen space, and builds picking rays. Settings are first bounded by the small
 * helpers at the top, so the matrices and the inverse conversions agree on the same numbers.
 * Screen conversions go through viewport ones, with the rectangle and aspect taken from PixelRect.
 * Enabled cameras register with the RenderScene service, which supplies the draw order and the
 * main camera.
 */
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/render/render_scene.hpp"

namespace engine {

namespace {
constexpr float DEG = 3.14159265358979323846f / 180.0f;

// A setting that is not a number reads as its default.
float Sane(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
// A near plane of zero would collapse perspective depth to a single value, hence the lower bound.
float Near(const Camera& c) { return std::max(Sane(c.nearClip, 0.3f), 1e-4f); }
// Keeps far minus near above zero, which both projections divide by: near 0.3 with far 0.1 gives a
// far plane of 0.3003.
float Far(const Camera& c) { return std::max(Sane(c.farClip, 1000.0f), Near(c) * 1.001f); }
float FieldOfView(const Camera& c) { return std::clamp(Sane(c.fieldOfView, 60.0f), 0.01f, 179.0f) * DEG; }
float HalfHeight(const Camera& c) { return std::max(Sane(c.orthographicSize, 5.0f), 1e-6f); }
}  // namespace

Vec2 Camera::TargetSize() const {
  if (target) return Vec2(static_cast<float>(target->Width()), static_cast<float>(target->Height()));
  const Vec2 s = Ctx().ScreenSize();
  return Vec2(std::max(s.x, 1.0f), std::max(s.y, 1.0f));
}

Vec4 Camera::PixelRect() const {
  const Vec2 size = TargetSize();
  // Clamp the rectangle to the target, as drawing does.
  const float vx = Sane(viewport.x, 0.0f), vy = Sane(viewport.y, 0.0f);
  // Both edges are clamped rather than the width: x 0.5 with width 1 on an 800 pixel target gives
  // edges 0.5 and 1, so 400 pixels from 400.
  const float x0 = std::clamp(vx, 0.0f, 1.0f), y0 = std::clamp(vy, 0.0f, 1.0f);
  const float x1 = std::clamp(vx + Sane(viewport.width, 1.0f), 0.0f, 1.0f);
  const float y1 = std::clamp(vy + Sane(viewport.height, 1.0f), 0.0f, 1.0f);
  return Vec4(x0 * size.x, y0 * size.y, std::max(x1 - x0, 0.0f) * size.x, std::max(y1 - y0, 0.0f) * size.y);
}

float Camera::Aspect() const {
  const Vec4 r = PixelRect();
  // An empty rectangle gives 1, so the projection never divides by a zero aspect.
  return r.w > 0.0f && r.z > 0.0f ? r.z / r.w : 1.0f;
}

float Camera::NearPlane() const { return Near(*this); }
float Camera::FarPlane() const { return Far(*this); }

Mat4 Camera::ViewMatrix() const {
  const SceneObject& o = Object();
  const Mat4 pose = glm::translate(Mat4(1.0f), o.Position()) * glm::mat4_cast(o.Rotation());
  return glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix() const {
  const float n = Near(*this), f = Far(*this);
  if (orthographic) {
    const float h = HalfHeight(*this), w = h * Aspect();
    return glm::orthoLH_NO(-w, w, -h, h, n, f);
  }
  return glm::perspectiveLH_NO(FieldOfView(*this), Aspect(), n, f);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
  const Vec4 clip = ProjectionMatrix() * view;
  // Points behind a perspective camera are mirrored through it, as the
  // projection does; w is their (negative) distance.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  // z comes from view space, not clip space, so that ViewportToWorldPoint can take it back as a
  // plain distance.
  return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

Vec3 Camera::ViewportToWorldPoint(Vec3 p) const {
  const float ndcX = p.x * 2.0f - 1.0f, ndcY = p.y * 2.0f - 1.0f;
  Vec3 view;
  if (orthographic) {
    const float h = HalfHeight(*this);
    view = Vec3(ndcX * h * Aspect(), ndcY * h, p.z);
  } else {
    // Undoes the projection by hand: with a 60 degree field, t is about 0.577, so the top edge at
    // distance 10 lies about 5.77 above the axis.
    const float t = std::tan(FieldOfView(*this) * 0.5f);
    view = Vec3(ndcX * p.z * t * Aspect(), ndcY * p.z * t, p.z);
  }
  const SceneObject& o = Object();
  return o.Position() + o.Rotation() * view;
}

Vec3 Camera::ViewportToScreenPoint(Vec3 p) const {
  const Vec4 r = PixelRect();
  return Vec3(r.x + p.x * r.z, r.y + p.y * r.w, p.z);
}

Vec3 Camera::ScreenToViewportPoint(Vec3 p) const {
  const Vec4 r = PixelRect();
  // An empty rectangle maps to 0 instead of dividing by zero.
  return Vec3(r.z > 0.0f ? (p.x - r.x) / r.z : 0.0f, r.w > 0.0f ? (p.y - r.y) / r.w : 0.0f, p.z);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ScreenToWorldPoint(Vec3 p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

Ray Camera::ViewportPointToRay(Vec2 p) const {
  const Vec3 a = ViewportToWorldPoint(Vec3(p, Near(*this)));
  Vec3 dir;
  if (orthographic) {
    dir = Object().Forward();
  } else {
    // Perspective rays fan out from the camera's position through the near plane point;
    // orthographic ones all run along forward.
    dir = a - Object().Position();
  }
  const float len = glm::length(dir);
  return Ray{a, len > 1e-12f ? dir / len : Object().Forward()};
}

Ray Camera::ScreenPointToRay(Vec2 p) const {
  const Vec3 v = ScreenToViewportPoint(Vec3(p, 0.0f));
  return ViewportPointToRay(Vec2(v.x, v.y));
}

Camera* Camera::Main(Context& context) {
  RenderScene* scene = context.FindService<RenderScene>();
  return scene ? scene->MainCamera() : nullptr;
}

void Camera::OnEnabled() { Ctx().GetService<RenderScene>().Add(this); }
void Camera::OnDisabled() {
  if (auto* s = Ctx().FindService<RenderScene>()) s->Remove(this);
}

std::vector<Camera*> RenderScene::CamerasInDrawOrder() const {
  std::vector<Camera*> out = cameras_;
  // Sorts a copy, and stably, so cameras of equal depth keep their order in cameras_.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* RenderScene::MainCamera() const {
  for (Camera* c : cameras_)
    if (c->Object().HasTag(MAIN_CAMERA_TAG)) return c;
  return nullptr;
}

}  // namespace engine
