#pragma once
// Text shown in the scene: laid out in the object's XY plane (+X along the
// line, +Y up), facing -Z (seen by a camera looking along +Z at it).

#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/picture.hpp"

namespace engine {

class TextMesh;

// A 3D text's glyphs as quads in its own plane, with the pictures they sample.
struct TextMeshGlyphs {
  struct Quad {
    Vec4 rect;  // x, y (bottom-left), width, height, in line heights, y up, around the object's origin
    Vec4 uv;    // u0, v0 (top-left of the glyph in its page), u1, v1
    int page;   // index into pages
  };
  std::vector<Quad> quads;
  std::vector<PicturePtr> pages;
};

// Lays a 3D text out (set on the RenderScene by whoever knows the fonts).
using TextMeshLayout = std::function<TextMeshGlyphs(const TextMesh&)>;

enum class TextAlign { Left, Center, Right };
enum class TextBaseline { Top, Middle, Bottom };

class TextMesh : public Component {
 public:
  std::string text;                 // UTF-8, '\n' breaks lines
  float characterSize = 0.1f;       // height of a line in scene units
  int pixelSize = 48;               // size the glyphs are drawn at
  Color color = Color::White();
  TextAlign align = TextAlign::Center;
  TextBaseline baseline = TextBaseline::Middle;
  float lineSpacing = 1.0f;

  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace engine
