#pragma once
// Full-screen image effects: a fragment program run over what a camera drew,
// one after another, before the picture reaches the camera's target.
//
// `source` is GLSL in the subset shared by OpenGL 3.3 core and OpenGL ES 3.0,
// without a version line. It defines
//     vec4 Effect(vec2 uv)
// and can read:
//     uniform sampler2D uSource;    // the camera's picture so far
//     uniform sampler2D uDepth;     // its depth buffer, 0 (near) ... 1 (far)
//     uniform vec2 uTexelSize;      // 1 / picture size
//     uniform vec2 uClip;           // near and far distances of the camera
//     float LinearDepth(vec2 uv);   // distance from the camera along its forward
// plus the parameters below, declared in the source: `uniform float <name>`,
// `uniform vec4 <name>`, and `uniform sampler2D <name>` for pictures and for
// render textures (their colour, or their depth when the name ends in "Depth").

#include <map>
#include <memory>
#include <string>

#include "engine/core/math.hpp"
#include "engine/core/picture.hpp"
#include "engine/render/render_texture.hpp"

namespace engine {

struct ImageEffect {
  std::string name;
  std::string source;
  std::map<std::string, float> floats;
  std::map<std::string, Vec4> vectors;
  std::map<std::string, PicturePtr> pictures;
  std::map<std::string, RenderTexturePtr> renderTextures;
  bool enabled = true;
};

using ImageEffectPtr = std::shared_ptr<ImageEffect>;

namespace effects {
// Multiplies the picture by a colour (alpha blends towards it): fades.
ImageEffectPtr Tint(Vec4 color);
// Shows the camera's linear depth as grey, near black, far white.
ImageEffectPtr DepthView();
}  // namespace effects

}  // namespace engine
