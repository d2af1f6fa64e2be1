/*
 * Keeps a render texture's sides within limits, and builds ready-made image effects from shader
 * source and uniform values.
 */
#include "engine/render/render_texture.hpp"

#include <algorithm>

#include "engine/render/image_effect.hpp"

namespace engine {

namespace {
int ClampSide(int side) { return std::clamp(side, 1, RenderTexture::MAX_SIDE); }
}  // namespace

RenderTexture::RenderTexture(std::string name, int width, int height, bool withDepth)
    : name_(std::move(name)), width_(ClampSide(width)), height_(ClampSide(height)), withDepth_(withDepth) {}

void RenderTexture::Resize(int width, int height) {
  width = ClampSide(width);
  height = ClampSide(height);
  // Compared after clamping, so asking for 9000 on a side already at 8192 is no change and leaves
  // the revision alone.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  ++revision_;
}

namespace effects {

// The tint's alpha is its strength: 0.25 mixes in a quarter of the tint. The source's own alpha is
// kept.
ImageEffectPtr Tint(Vec4 color) {
  auto e = std::make_shared<ImageEffect>();
  e->name = "Tint";
  e->source = R"(
uniform vec4 uTint;
vec4 Effect(vec2 uv) {
  vec4 c = texture(uSource, uv);
  return vec4(mix(c.rgb, uTint.rgb, uTint.a), c.a);
}
)";
  e->vectors["uTint"] = color;
  return e;
}

// Grey by distance: black at uClip.x, white at uClip.y, clamped outside.
ImageEffectPtr DepthView() {
  auto e = std::make_shared<ImageEffect>();
  e->name = "DepthView";
  e->source = R"(
vec4 Effect(vec2 uv) {
  float d = (LinearDepth(uv) - uClip.x) / (uClip.y - uClip.x);
  return vec4(vec3(clamp(d, 0.0, 1.0)), 1.0);
}
)";
  return e;
}

}  // namespace effects
}  // namespace engine
