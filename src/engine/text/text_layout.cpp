/*
 * Turns UTF-8 text into lines and textured glyph quads, or only into a size. Run does the work for
 * both: Layouter::Decode turns characters into Items with their glyphs and advances, BreakLines
 * sets pen positions and cuts the items into lines, and Run then places the lines in the box and
 * builds the quads. LayoutText and MeasureText share this path, so measured and drawn text break
 * alike. Items point at glyphs owned by the FontLibrary, and a layout with lines carries the atlas
 * epoch its quads belong to.
 */
#include "engine/text/text_layout.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/text/utf8.hpp"

namespace engine::text {

namespace {

enum class Kind : std::uint8_t {
  Other,
  Space,      // hangs at the end of a line; a line may break after it
  Newline,    // ends the line
  Invisible,  // no glyph, no advance
  WordBreak,  // zero-width space: no glyph, a line may break after it
};

bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) ||  // Hangul jamo
         (c >= 0x2E80 && c <= 0x303E) ||  // CJK radicals, ideographic punctuation
         (c >= 0x3041 && c <= 0x33FF) ||  // kana, bopomofo, compatibility jamo, CJK symbols
         (c >= 0x3400 && c <= 0x4DBF) ||  // CJK extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // CJK unified ideographs
         (c >= 0xA960 && c <= 0xA97F) ||  // Hangul jamo extended A
         (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // CJK compatibility ideographs
         (c >= 0xFE30 && c <= 0xFE4F) ||  // CJK compatibility forms
         (c >= 0xFF00 && c <= 0xFF60) ||  // full-width forms
         (c >= 0x20000 && c <= 0x3FFFD);  // CJK extensions B and later
}

// Characters a line must not start with: closing punctuation, iteration
// marks, the prolonged sound mark and small kana.
constexpr std::u32string_view CLOSING =
    U")]}!?,.:;%\u2019\u201D\u2026\u2025"
    U"\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u3017\u3019\u301F\u3005\u303B"
    U"\u309D\u309E\u30FC\u30FD\u30FE"
    U"\uFF01\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF63"
    U"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u3095\u3096"
    U"\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6";

// Characters a line must not end with: opening punctuation.
constexpr std::u32string_view OPENING =
    U"([{\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301D\uFF08\uFF3B\uFF5B\uFF62";

bool IsClosing(char32_t c) { return CLOSING.find(c) != std::u32string_view::npos; }
bool IsOpening(char32_t c) { return OPENING.find(c) != std::u32string_view::npos; }

// The order of the tests matters: line feed, 0x85 and tab also lie in the control ranges tested
// last and would otherwise become invisible. U+00A0 is in none of the ranges, so it counts as
// Other and does not let a line break between Latin words.
Kind KindOf(char32_t c) {
  if (c == U'\n' || c == 0x2028 || c == 0x2029 || c == 0x85) return Kind::Newline;
  if (c == U' ' || c == U'\t' || c == 0x3000) return Kind::Space;
  if (c == 0x200B) return Kind::WordBreak;
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200C && c <= 0x200F) ||
      (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF) {
    return Kind::Invisible;
  }
  return Kind::Other;
}

struct Item {
  char32_t codepoint;
  std::uint32_t offset;
  std::uint8_t length;  // bytes in the text
  Kind kind;
  const Glyph* glyph;  // null when nothing is drawn
  float advance;
  float x;  // pen position within its line
};

// The ranges are half-open. When "ab  cd" wraps before "cd", the first line has begin 0,
// contentEnd 2 and end 4, and its width covers only "ab".
struct Line {
  std::size_t begin;       // first item
  std::size_t contentEnd;  // one past the last item that counts in the width
  std::size_t end;         // one past the last item (hanging spaces included)
  float width;
};

// May a line break between items a and b?
bool BreakBetween(const Item& a, const Item& b) {
  if (b.kind == Kind::Space || b.kind == Kind::Newline) return false;  // spaces hang before the break
  if (a.kind == Kind::Space || a.kind == Kind::WordBreak) return true;
  // From here on an invisible character on either side forbids the break, so a word joiner
  // (U+2060) between two ideographs keeps them together.
  if (a.kind != Kind::Other || b.kind != Kind::Other) return false;
  if (b.advance <= 0.0f) return false;  // a combining mark stays with its base
  // Two Latin letters stay together, but one wide character on either side is enough to allow a
  // break.
  if (!IsWide(a.codepoint) && !IsWide(b.codepoint)) return false;
  return !IsClosing(b.codepoint) && !IsOpening(a.codepoint);
}

bool Finite(float v) { return std::isfinite(v); }

struct Layouter {
  FontLibrary& fonts;
  const TextStyle& style;
  int pixelSize = 16;
  float wrapWidth = 0.0f;
  std::vector<Item> items;
  std::vector<Line> lines;
  bool missing = false;

  Layouter(FontLibrary& f, const TextStyle& s) : fonts(f), style(s) {
    // A size that is not finite falls back to 16. Otherwise 15.6 becomes 16, and 0.4 rounds to 0
    // and is raised to 1.
    const float size = Finite(s.size) ? s.size : 16.0f;
    pixelSize = static_cast<int>(std::clamp(std::lround(size), static_cast<long>(FontLibrary::MIN_PIXEL_SIZE),
                                            static_cast<long>(FontLibrary::MAX_PIXEL_SIZE)));
    wrapWidth = Finite(s.box.x) && s.box.x > 0.0f ? s.box.x : 0.0f;
  }

  void Decode(std::string_view text) {
    items.reserve(std::min<std::size_t>(text.size(), std::size_t{1} << 24));
    // The character alone is enough as a key because size and language stay the same for the whole
    // call. The pointers hold because the library keeps its glyphs in place until Clear().
    const Glyph* ascii[128] = {};
    std::size_t offset = 0;
    while (offset < text.size()) {
      const auto start = static_cast<std::uint32_t>(offset);
      char32_t c = DecodeNext(text, offset);
      if (c == U'\r') {
        // Skips the carriage return without making an item; the line feed read next becomes the
        // newline.
        if (offset < text.size() && text[offset] == '\n') continue;  // "\r\n" is one break
        c = U'\n';
      }
      Item item{c, start, static_cast<std::uint8_t>(offset - start), KindOf(c), nullptr, 0.0f, 0.0f};
      // Changed only after the item is built: the item keeps the tab as its codepoint, while glyph
      // and advance are those of one space.
      if (c == U'\t') c = U' ';
      if (item.kind == Kind::Other || item.kind == Kind::Space) {
        // Latin text repeats few characters: they skip the library's cache.
        if (c < 128) {
          if (!ascii[c]) ascii[c] = &fonts.GetGlyph(c, pixelSize, style.language);
          item.glyph = ascii[c];
        } else {
          item.glyph = &fonts.GetGlyph(c, pixelSize, style.language);
        }
      }
      if (item.glyph) {
        item.advance = item.glyph->advance;
        missing = missing || item.glyph->missing;
      }
      items.push_back(item);
    }
  }

  // Fills each line as far as it goes and returns to the last allowed break when an item does not
  // fit. With characters 10 wide and wrapWidth 50, the space in "aaa bbb" leads to lastBreak 4 and
  // breakContent 30. The second b would reach 60, so the line ends with width 30 and i goes back
  // to 4 to place "bbb" again from pen 0.
  void BreakLines() {
    const std::size_t n = items.size();
    std::size_t lineStart = 0;
    float pen = 0.0f;
    float content = 0.0f;        // width up to the last item that is not a space
    std::size_t contentEnd = 0;  // ... and the item after it
    std::size_t lastBreak = 0;   // a line may start here (0: no such place on this line)
    std::size_t breakContentEnd = 0;
    float breakContent = 0.0f;
    const Glyph* previous = nullptr;
    auto startLine = [&](std::size_t at) {
      lineStart = at;
      pen = 0.0f;
      content = 0.0f;
      contentEnd = at;
      lastBreak = 0;
      previous = nullptr;
    };
    startLine(0);
    for (std::size_t i = 0; i < n;) {
      Item& item = items[i];
      if (item.kind == Kind::Newline) {
        lines.push_back({lineStart, contentEnd, i, content});
        startLine(i + 1);
        i += 1;
        continue;
      }
      float advance = item.advance;
      if (previous && item.glyph) advance += fonts.Kerning(*previous, *item.glyph);
      // Spaces and marks without advance do not trigger a wrap. The contentEnd test requires
      // earlier content on the line; without it a glyph wider than the box would start a new line
      // at itself forever. The 0.01 absorbs float rounding at an exact fit.
      if (wrapWidth > 0.0f && item.kind == Kind::Other && item.advance > 0.0f && pen + advance > wrapWidth + 0.01f &&
          contentEnd > lineStart) {
        if (lastBreak > lineStart) {
          lines.push_back({lineStart, breakContentEnd, lastBreak, breakContent});
          const std::size_t next = lastBreak;
          startLine(next);
          i = next;
        } else {
          lines.push_back({lineStart, contentEnd, i, content});
          startLine(i);
        }
        continue;
      }
      item.x = pen + (advance - item.advance);  // kerning moves the glyph, the advance follows
      pen += advance;
      // A space moves only the pen. It enters the width once later content follows on the line, so
      // trailing spaces stay out of it.
      if (item.kind != Kind::Space) {
        if (item.kind != Kind::Invisible && item.kind != Kind::WordBreak) {
          content = pen;
          contentEnd = i + 1;
        }
      }
      if (item.glyph) previous = item.glyph;
      if (i + 1 < n && BreakBetween(item, items[i + 1])) {
        lastBreak = i + 1;
        breakContentEnd = contentEnd;
        breakContent = content;
      }
      ++i;
    }
    // Text that ends in a newline gets its empty last line here, whereas empty text gets no line
    // at all.
    if (n > 0) lines.push_back({lineStart, contentEnd, n, content});
  }
};

TextLayout Run(FontLibrary& fonts, std::string_view text, const TextStyle& style, bool buildQuads) {
  Layouter lay(fonts, style);
  lay.Decode(text);
  lay.BreakLines();

  TextLayout out;
  out.missingGlyphs = lay.missing;
  if (lay.lines.empty()) return out;
  const LineMetrics m = fonts.Metrics(lay.pixelSize);
  const float spacing = Finite(style.lineSpacing) ? std::clamp(style.lineSpacing, 0.0f, 100.0f) : 1.0f;
  const float step = m.lineHeight * spacing;
  const std::size_t count = lay.lines.size();
  float widest = 0.0f;
  for (const Line& line : lay.lines) widest = std::max(widest, line.width);
  // Spacing applies between baselines and not after the last line: 3 lines of height 20 with
  // spacing 1.5 give 2 * 30 + 20 = 80.
  const float height = static_cast<float>(count - 1) * step + m.lineHeight;
  out.size = Vec2(widest, height);

  const float boxWidth = lay.wrapWidth;
  const float boxHeight = Finite(style.box.y) && style.box.y > 0.0f ? style.box.y : 0.0f;
  const float alignWidth = boxWidth > 0.0f ? boxWidth : widest;
  auto alignX = [&](float width) {
    switch (style.horizontal) {
      case HorizontalAlign::Center:
        return std::round((alignWidth - width) * 0.5f);
      case HorizontalAlign::Right:
        return alignWidth - width;
      case HorizontalAlign::Left:
        break;
    }
    return 0.0f;
  };
  float top = 0.0f;
  // Without a usable box height, boxHeight is 0: Middle centres the text around y = 0 and Bottom
  // makes it end there.
  switch (style.vertical) {
    case VerticalAlign::Middle:
      top = std::round((boxHeight - height) * 0.5f);
      break;
    case VerticalAlign::Bottom:
      top = boxHeight - height;
      break;
    case VerticalAlign::Top:
      break;
  }
  out.origin = Vec2(alignX(widest), top);
  out.atlasEpoch = fonts.Atlas().Epoch();

  out.lines.reserve(count);
  if (buildQuads) out.quads.reserve(lay.items.size());
  const auto textEnd = static_cast<std::uint32_t>(text.size());
  for (std::size_t li = 0; li < count; ++li) {
    const Line& line = lay.lines[li];
    TextLine tl;
    tl.byteBegin = line.begin < lay.items.size() ? lay.items[line.begin].offset : textEnd;
    if (line.contentEnd > line.begin) {
      const Item& last = lay.items[line.contentEnd - 1];
      tl.byteEnd = last.offset + last.length;
    } else {
      tl.byteEnd = tl.byteBegin;
    }
    tl.left = alignX(line.width);
    // Each baseline is rounded from its exact position, so rounding errors do not add up. A step
    // of 18.4 with ascender 15 and top 0 gives 15, 33 and 52.
    tl.baseline = std::round(top + static_cast<float>(li) * step + m.ascender);
    tl.width = line.width;
    tl.firstQuad = out.quads.size();
    if (buildQuads) {
      for (std::size_t i = line.begin; i < line.contentEnd; ++i) {
        const Item& item = lay.items[i];
        if (!item.glyph || !item.glyph->Visible()) continue;
        const Glyph& g = *item.glyph;
        GlyphQuad q;
        q.min = Vec2(tl.left + std::round(item.x) + static_cast<float>(g.bearing.x),
                     tl.baseline - static_cast<float>(g.bearing.y));
        q.max = q.min + Vec2(static_cast<float>(g.size.x), static_cast<float>(g.size.y));
        q.page = g.slot.page;
        q.uvMin = g.uvMin;
        q.uvMax = g.uvMax;
        q.color = style.color;
        q.byteOffset = item.offset;
        q.missing = g.missing;
        out.quads.push_back(q);
      }
    }
    tl.quadCount = out.quads.size() - tl.firstQuad;
    out.lines.push_back(tl);
  }
  return out;
}

}  // namespace

TextLayout LayoutText(FontLibrary& fonts, std::string_view text, const TextStyle& style) {
  return Run(fonts, text, style, true);
}

// Still fetches the glyphs, so measuring can rasterize new ones into the atlas.
Vec2 MeasureText(FontLibrary& fonts, std::string_view text, const TextStyle& style) {
  return Run(fonts, text, style, false).size;
}

float LineWidth(FontLibrary& fonts, std::string_view text, float size, std::string_view language) {
  TextStyle style;
  style.size = size;
  style.language = std::string(language);
  return MeasureText(fonts, text, style).x;
}

float LineHeight(FontLibrary& fonts, float size) {
  TextStyle style;
  style.size = size;
  // The Layouter is built only for its rounding and clamping of the size, so the height belongs to
  // the pixel size that a layout would use.
  return fonts.Metrics(Layouter(fonts, style).pixelSize).lineHeight;
}

TextMeasurer MakeMeasurer(FontLibrary& fonts, std::string language) {
  // The library is held by reference and must outlive the returned function, while the language is
  // moved into it. A wrapWidth that is not finite or not above 0 turns wrapping off.
  return [&fonts, language = std::move(language)](std::string_view text, float size, float wrapWidth) {
    TextStyle style;
    style.size = size;
    style.box = Vec2(wrapWidth, 0.0f);
    style.language = language;
    return MeasureText(fonts, text, style);
  };
}

}  // namespace engine::text
