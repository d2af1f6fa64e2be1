/*
 * Turns a UTF-8 string into placed lines of text. Layout and PreferredSize both split the text
 * through BreakLines, which cuts at line feeds and, when wrapping, hands each paragraph to a
 * LineBreaker that asks the measurer how wide a candidate line would be. NextCodePoint is the one
 * decoder beneath the UTF-8 helpers, the fixed-advance measurer and the word breaker, so they
 * agree on where a character ends. Nothing is cached: each call measures again from the element's
 * current fields.
 */
#include "engine/ui/ui_text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/context.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Length and value of the code point at the start of `s`; a malformed
// sequence reads as one byte of U+FFFD.
std::size_t NextCodePoint(std::string_view s, char32_t& out) {
  // `s` must not be empty. At least one byte is consumed on every path, which is what lets the
  // callers' loops end.
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    out = b0;
    return 1;
  }
  std::size_t n = 0;
  char32_t cp = 0;
  char32_t least = 0;
  // The lead byte gives the length and its top bits; `least` is the smallest value that needs that
  // length. C3 A9 gives n = 2 and cp = 3, then (3 << 6) | 0x29 = 0xE9.
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, cp = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, cp = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    out = REPLACEMENT;
    return 1;
  }
  if (s.size() < n) {
    out = REPLACEMENT;
    return 1;
  }
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) {
      out = REPLACEMENT;
      // Consumes only the lead byte, so decoding resumes at the very next one: E2 82 41 reads as
      // U+FFFD, U+FFFD, 'A'.
      return 1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, values past the Unicode range and UTF-16 surrogates. C0 80 decodes to
  // 0, below 0x80, so it is refused.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    out = REPLACEMENT;
    return 1;
  }
  out = cp;
  return n;
}

// Absorbs float rounding in measured widths: a line of 100.0005 still fits a width of 100.
constexpr float FIT_SLACK = 1e-3f;

// Greedy line filling for one BreakLines call. It keeps references to the measurer and the output
// vector, so it must not outlive them.
class LineBreaker {
 public:
  LineBreaker(const UiTextMeasurer& measurer, float fontSize, float maxWidth, std::vector<std::string>& lines)
      : measurer_(measurer), fontSize_(fontSize), maxWidth_(maxWidth), lines_(lines) {}

  bool Fits(std::string_view s) const { return measurer_.LineWidth(s, fontSize_) <= maxWidth_ + FIT_SLACK; }

  void Paragraph(std::string_view paragraph) {
    std::string current;
    // Tells "no word yet" from an empty `current`: a leading space makes the first word empty, and
    // the space is then kept in front of the next word.
    bool started = false;
    std::size_t pos = 0;
    while (true) {
      const std::size_t space = paragraph.find(' ', pos);
      const std::string_view word =
          paragraph.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
      if (!started) {
        current = Fits(word) ? std::string(word) : BreakWord(word);
        started = true;
      } else if (std::string candidate = current + " " + std::string(word); Fits(candidate)) {
        current = std::move(candidate);
      } else {
        // The space at the break is dropped; it belongs to neither line.
        lines_.push_back(std::move(current));
        current = Fits(word) ? std::string(word) : BreakWord(word);
      }
      if (space == std::string_view::npos) break;
      pos = space + 1;
    }
    lines_.push_back(std::move(current));
  }

 private:
  // Pushes the full-width pieces of a word too wide for a line and returns
  // the rest. Every piece holds at least one code point.
  std::string BreakWord(std::string_view word) {
    // Cuts fall between code points, so a multi-byte character is never split. With 10 units per
    // character and a width of 25, "abcde" pushes "ab" and "cd" and returns "e", which following
    // words may still join.
    const auto sizes = Utf8CodePointSizes(word);
    std::string piece;
    std::size_t at = 0;
    for (std::size_t n : sizes) {
      std::string longer = piece + std::string(word.substr(at, n));
      // A piece that is still empty takes the code point even when it is too wide; otherwise a
      // very narrow box would push empty lines.
      if (!piece.empty() && !Fits(longer)) {
        lines_.push_back(std::move(piece));
        piece = std::string(word.substr(at, n));
      } else {
        piece = std::move(longer);
      }
      at += n;
    }
    return piece;
  }

  const UiTextMeasurer& measurer_;
  float fontSize_;
  float maxWidth_;
  std::vector<std::string>& lines_;
};

std::vector<std::string> BreakLines(std::string_view text, const UiTextMeasurer& measurer, float fontSize,
                                    bool wrap, float maxWidth) {
  std::vector<std::string> lines;
  // Empty text has no lines, while "a\n" has two, the second one empty.
  if (text.empty()) return lines;
  LineBreaker breaker(measurer, fontSize, maxWidth, lines);
  std::size_t pos = 0;
  while (true) {
    const std::size_t feed = text.find('\n', pos);
    std::string_view paragraph =
        text.substr(pos, feed == std::string_view::npos ? std::string_view::npos : feed - pos);
    // Accepts CR LF line ends by dropping the CR before the feed.
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    // A box with no positive width cannot guide wrapping, so its paragraphs stay whole.
    if (wrap && maxWidth > 0.0f) {
      breaker.Paragraph(paragraph);
    } else {
      lines.emplace_back(paragraph);
    }
    if (feed == std::string_view::npos) break;
    pos = feed + 1;
  }
  return lines;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count is a sufficient capacity.
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    char32_t cp = 0;
    utf8.remove_prefix(NextCodePoint(utf8, cp));
    out.push_back(cp);
  }
  return out;
}

std::vector<std::size_t> Utf8CodePointSizes(std::string_view utf8) {
  std::vector<std::size_t> out;
  while (!utf8.empty()) {
    char32_t cp = 0;
    const std::size_t n = NextCodePoint(utf8, cp);
    out.push_back(n);
    utf8.remove_prefix(n);
  }
  return out;
}

float UiFixedAdvanceMeasurer::LineWidth(std::string_view utf8, float fontSize) const {
  std::size_t count = 0;
  while (!utf8.empty()) {
    char32_t cp = 0;
    utf8.remove_prefix(NextCodePoint(utf8, cp));
    ++count;
  }
  // Counts code points, not bytes: four characters at advance 0.5 and size 24 measure 48, however
  // many bytes encode them.
  return static_cast<float>(count) * advance_ * fontSize;
}

UiTextLayout UiText::Layout(const UiBox& box, const UiTextMeasurer& measurer) const {
  UiTextLayout layout;
  // A negative, zero or non-finite font size becomes 0, and a non-finite spacing 1, so NaN cannot
  // spread from these fields into the positions.
  const float size = std::isfinite(fontSize) && fontSize > 0.0f ? fontSize : 0.0f;
  const float spacing = std::isfinite(lineSpacing) ? lineSpacing : 1.0f;
  layout.lineHeight = measurer.LineHeight(size) * spacing;
  const auto lines = BreakLines(text, measurer, size, wrap, box.Size().x);
  const float total = layout.lineHeight * static_cast<float>(lines.size());
  float top = box.max.y;
  if (vertical == UiVAlign::Middle) top = box.Center().y + total * 0.5f;
  if (vertical == UiVAlign::Bottom) top = box.min.y + total;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    UiTextLine line;
    line.text = lines[i];
    // Each line is aligned by its own width, so centred or right-aligned lines start at different
    // x.
    line.width = measurer.LineWidth(line.text, size);
    float x = box.min.x;
    if (horizontal == UiHAlign::Center) x = box.Center().x - line.width * 0.5f;
    if (horizontal == UiHAlign::Right) x = box.max.x - line.width;
    line.origin = Vec2(x, top - layout.lineHeight * static_cast<float>(i));
    layout.size.x = std::max(layout.size.x, line.width);
    layout.lines.push_back(std::move(line));
  }
  layout.size.y = total;
  return layout;
}

UiTextLayout UiText::Layout() const {
  return Layout(Frame().local, Ctx().GetService<UiSystem>().TextMeasurer());
}

Vec2 UiText::PreferredSize(const UiTextMeasurer& measurer) const {
  const float size = std::isfinite(fontSize) && fontSize > 0.0f ? fontSize : 0.0f;
  const float spacing = std::isfinite(lineSpacing) ? lineSpacing : 1.0f;
  // Breaks only at line feeds, whatever `wrap` says; the width passed is therefore unused.
  const auto lines = BreakLines(text, measurer, size, false, 0.0f);
  Vec2 out(0.0f, measurer.LineHeight(size) * spacing * static_cast<float>(lines.size()));
  for (const auto& line : lines) out.x = std::max(out.x, measurer.LineWidth(line, size));
  return out;
}

}  // namespace engine
