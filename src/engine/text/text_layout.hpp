#pragma once
// Text layout: from a UTF-8 string and a style to positioned glyph quads and
// the size the text takes.
//
// Coordinates are pixels with the origin at the top-left corner of the box,
// x to the right and y DOWN (as on screen and in the atlas pages). Line breaks
// are '\n' (a "\r\n" pair counts once). With a box width above 0 lines wrap at
// spaces, and between any two characters of Chinese, Japanese or Korean text
// (never before closing punctuation such as "。" or "」", never after an
// opening one); a word wider than the box is broken between characters.
// Spaces at the end of a line hang past the box and do not count in its width.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.hpp"
#include "engine/core/math.hpp"
#include "engine/text/font_library.hpp"

namespace engine::text {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  float size = 16.0f;  // pixels; rounded to whole pixels, clamped to the library's range
  // Width 0: no wrapping, lines aligned within the widest line. Height: the box
  // the text is aligned in vertically (0: the text block's own height for Top;
  // Middle and Bottom centre on / end at y = 0).
  Vec2 box{0.0f, 0.0f};
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  float lineSpacing = 1.0f;  // times the font's line height, between baselines
  Color color = Color::White();
  std::string language;  // chooses fonts for Han characters ("ja", "ko", "zh-CN", "Japanese", ...)
};

// One glyph to draw: a screen rectangle and the matching rectangle of an atlas page.
struct GlyphQuad {
  Vec2 min{0.0f, 0.0f};  // top-left corner, pixels
  Vec2 max{0.0f, 0.0f};  // bottom-right corner
  int page = 0;          // atlas page
  Vec2 uvMin{0.0f, 0.0f};
  Vec2 uvMax{0.0f, 0.0f};
  Color color = Color::White();
  std::uint32_t byteOffset = 0;  // where the character starts in the text
  bool missing = false;          // an empty box for a character no font has
};

struct TextLine {
  std::uint32_t byteBegin = 0;  // the line's characters, as byte offsets into the text
  std::uint32_t byteEnd = 0;    // (the line break or the hanging spaces not included)
  std::size_t firstQuad = 0;
  std::size_t quadCount = 0;
  float left = 0.0f;      // x where the line starts after alignment
  float baseline = 0.0f;  // y of the baseline
  float width = 0.0f;     // advance width without hanging spaces
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  std::vector<TextLine> lines;
  Vec2 size{0.0f, 0.0f};    // the widest line by the lines' height; (0, 0) for empty text
  Vec2 origin{0.0f, 0.0f};  // top-left corner of the text block after alignment
  bool missingGlyphs = false;
  std::uint64_t atlasEpoch = 0;  // the atlas epoch the quads belong to
};

// Lays out `text`. Ill-formed UTF-8 is drawn as U+FFFD; control characters
// other than '\n' and '\t' (drawn as a space) are not drawn.
TextLayout LayoutText(FontLibrary& fonts, std::string_view text, const TextStyle& style);

// The size LayoutText gives, without building quads.
Vec2 MeasureText(FontLibrary& fonts, std::string_view text, const TextStyle& style);

// For measurers that break lines themselves: the advance width of one line
// (of the widest line, if `text` holds line breaks; hanging spaces not
// counted), and the distance between baselines, both at `size` pixels rounded
// like LayoutText rounds it.
float LineWidth(FontLibrary& fonts, std::string_view text, float size, std::string_view language = {});
float LineHeight(FontLibrary& fonts, float size);

// Preferred sizes for the user-interface model: text, size in pixels, wrap
// width (0: none) to the size the text takes.
using TextMeasurer = std::function<Vec2(std::string_view text, float size, float wrapWidth)>;
// A measurer on `fonts` (which must outlive it) for text in `language`.
TextMeasurer MakeMeasurer(FontLibrary& fonts, std::string language = {});

}  // namespace engine::text
