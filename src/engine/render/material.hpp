#pragma once
// Materials: how a surface looks. Shared between the renderers that use them
// (`MaterialPtr`): a change to a shared material shows on all of them, and
// renderers drawing the same mesh with the same material are drawn together.

#include <memory>
#include <string>

#include "engine/core/color.hpp"
#include "engine/core/picture.hpp"

namespace engine {

class RenderTexture;

enum class BlendMode {
  Opaque,       // written to depth, drawn first
  Transparent,  // alpha blended, drawn after the opaque ones, farthest first
  Additive,     // added to what is behind, drawn with the transparent ones
};

struct Material {
  std::string name;
  Color baseColor = Color::White();      // multiplies the texture; its alpha is the opacity
  PicturePtr texture;                     // none: the flat base colour
  std::shared_ptr<RenderTexture> renderTexture;  // what a camera drew, used instead of `texture`
  Vec2 textureScale{1.0f, 1.0f};
  Vec2 textureOffset{0.0f, 0.0f};
  Color emissive = Color::Black();        // added light, not shadowed; alpha unused
  BlendMode blend = BlendMode::Opaque;
  float specular = 0.25f;                 // strength of the highlight, 0 ... 1
  float shininess = 32.0f;                // highlight exponent
  bool lit = true;                        // false: base colour and texture only
  bool doubleSided = false;

  bool Transparent() const { return blend != BlendMode::Opaque; }
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(std::string name, Color baseColor) {
  auto m = std::make_shared<Material>();
  m->name = std::move(name);
  m->baseColor = baseColor;
  return m;
}

}  // namespace engine
