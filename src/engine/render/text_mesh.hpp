#pragma once
// Text shown in the scene: laid out in the object's XY plane (+X along the
// line, +Y up), facing -Z (seen by a camera looking along +Z at it).

#include <string>

#include "engine/core/color.hpp"
#include "engine/core/component.hpp"

namespace engine {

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
