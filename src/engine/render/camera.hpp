#pragma once
// Cameras: where the scene is seen from and how it is drawn.
//
// Coordinates used by the conversions:
// - world: scene units (left-handed, +Y up, +Z forward);
// - viewport: x and y from 0 to 1 across the camera's own view rectangle,
//   origin bottom-left; z is the distance in front of the camera along its
//   forward axis;
// - screen: pixels of the camera's target (the window's drawable, or its
//   render texture), origin bottom-left as engine::Input's pointer; z as in
//   viewport points.
// A camera is active while the component is enabled and its object active.

#include <cstdint>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/render/image_effect.hpp"
#include "engine/render/render_texture.hpp"

namespace engine {

// A rectangle; for viewports in fractions of the target, origin bottom-left.
struct ViewRect {
  float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit
  Vec3 At(float distance) const { return origin + direction * distance; }
};

enum class ClearMode {
  Color,      // clear colour and depth
  DepthOnly,  // keep what earlier cameras drew, clear depth
  Nothing,
};

class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60.0f;       // vertical, degrees (perspective)
  float orthographicSize = 5.0f;   // half the view's height in scene units (orthographic)
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  ViewRect viewport;               // of the target, 0 ... 1
  ClearMode clearMode = ClearMode::Color;
  Color clearColor = Color(0.19f, 0.30f, 0.47f, 1.0f);
  float depth = 0.0f;              // draw order: lower first
  std::uint32_t cullingMask = 0xFFFFFFFFu;  // layers drawn (bit n: layer n)
  RenderTexturePtr target;         // none: the window
  bool depthTexture = false;       // keep a depth picture the image effects can read
  std::vector<ImageEffectPtr> effects;  // run in order over the picture

  // ---- Geometry of the view (settings that are not numbers read as their
  //      defaults; the far plane is kept beyond the near one)
  // Pixel size of the target: the render texture's, or the context's screen size.
  Vec2 TargetSize() const;
  // The viewport in target pixels (x, y, width, height).
  Vec4 PixelRect() const;
  float Aspect() const;
  float NearPlane() const;
  float FarPlane() const;
  // World to view space (the camera's pose without scale; +Z forward).
  Mat4 ViewMatrix() const;
  // View space to clip space (OpenGL clip depth -1 ... 1).
  Mat4 ProjectionMatrix() const;
  Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }
  bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1u) != 0; }

  // ---- Conversions (see the top of this file)
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewportPoint) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screenPoint) const;
  Vec3 ViewportToScreenPoint(Vec3 viewportPoint) const;
  Vec3 ScreenToViewportPoint(Vec3 screenPoint) const;
  // From the near plane through the screen point.
  Ray ScreenPointToRay(Vec2 screenPoint) const;
  Ray ViewportPointToRay(Vec2 viewportPoint) const;

  // The first active camera tagged "MainCamera", or null.
  static Camera* Main(Context& context);

  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace engine
