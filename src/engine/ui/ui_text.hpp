#pragma once
// Text elements: a UTF-8 string laid out in lines inside the element's
// rectangle. The model breaks the lines and places them; the renderer draws
// the glyphs. How wide a run of text is comes from a UiTextMeasurer: the
// renderer installs one that knows its fonts (UiSystem::SetTextMeasurer);
// until then, and in tests, a fixed-advance measurer is used.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui_graphic.hpp"

namespace engine {

class UiTextMeasurer {
 public:
  virtual ~UiTextMeasurer() = default;
  // Width of one line of text (no line breaks in it), in the same units as
  // `fontSize`.
  virtual float LineWidth(std::string_view utf8, float fontSize) const = 0;
  // Distance from one line's top to the next one's.
  virtual float LineHeight(float fontSize) const = 0;
};

// Every code point advances `advance` × font size; lines are `lineHeight` ×
// font size apart.
class UiFixedAdvanceMeasurer final : public UiTextMeasurer {
 public:
  explicit UiFixedAdvanceMeasurer(float advance = 0.5f, float lineHeight = 1.2f)
      : advance_(advance), lineHeight_(lineHeight) {}
  float LineWidth(std::string_view utf8, float fontSize) const override;
  float LineHeight(float fontSize) const override { return lineHeight_ * fontSize; }

 private:
  float advance_;
  float lineHeight_;
};

enum class UiHAlign { Left, Center, Right };
enum class UiVAlign { Top, Middle, Bottom };

struct UiTextLine {
  std::string text;
  float width = 0.0f;
  // Top-left corner of the line's box in the element's own space.
  Vec2 origin{0.0f};
};

struct UiTextLayout {
  std::vector<UiTextLine> lines;
  float lineHeight = 0.0f;
  // The box around all lines.
  Vec2 size{0.0f};
};

class UiText : public UiGraphic {
 public:
  UiText() : UiGraphic(UiGraphicKind::Text) { raycastTarget = false; }

  std::string text;
  // In canvas units.
  float fontSize = 24.0f;
  // Empty: the renderer's default font.
  std::string font;
  UiHAlign horizontal = UiHAlign::Left;
  UiVAlign vertical = UiVAlign::Top;
  // Break lines that are wider than the rectangle (at spaces, or anywhere in
  // a word that alone is too wide). Line feeds always break.
  bool wrap = true;
  // Multiplies the measurer's line height.
  float lineSpacing = 1.0f;

  // The lines of `text` placed in `box` (the element's own space).
  UiTextLayout Layout(const UiBox& box, const UiTextMeasurer& measurer) const;
  // The same with the context's measurer and this element's rectangle.
  UiTextLayout Layout() const;
  // Width of the widest unbroken line and the height of all lines.
  Vec2 PreferredSize(const UiTextMeasurer& measurer) const;
};

// ---- UTF-8 helpers
// The code points of `utf8`; malformed bytes each read as U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
// Byte lengths of the code points of `utf8`, in order (malformed bytes are 1).
std::vector<std::size_t> Utf8CodePointSizes(std::string_view utf8);

}  // namespace engine
