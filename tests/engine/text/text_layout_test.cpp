/*
 * Lays out strings with real fonts and checks the lines, widths, quads and atlas rectangles that
 * come back. Most expected widths are measured from the same font library that does the layout, so
 * the tests ask for relations between results instead of fixed pixel counts. A layout refers to
 * its text by byte offsets and to its glyphs by atlas page and texture coordinates, so it is read
 * together with the string and library it was made from. The first tests take one rule each; the
 * last two feed seeded random and very large input and check what must hold for whatever text
 * comes in.
 */
#include "engine/text/text_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/text/utf8.hpp"

namespace engine::text {
namespace {

// Each test gets a fresh library and so a fresh atlas. SetUp runs after the members are built, so
// the log is muted only once the font library exists.
class Layout : public testing::Test {
 protected:
  void SetUp() override { log.SetStderr(false); }

  // Cuts the text at each line's byte range. The layout keeps offsets and no characters, so the
  // text passed here must be the very string that was laid out.
  std::vector<std::string> Lines(std::string_view text, const TextLayout& layout) {
    std::vector<std::string> out;
    for (const TextLine& l : layout.lines) out.emplace_back(text.substr(l.byteBegin, l.byteEnd - l.byteBegin));
    return out;
  }
  // Measures with a style that sets nothing but the size, so no box wraps the text and the result
  // is the width of its widest line.
  float Width(std::string_view text, float size = 20.0f) {
    TextStyle s;
    s.size = size;
    return MeasureText(fonts, text, s).x;
  }

  // Declaration order matters: the log must exist before the capture and the library that use it,
  // and members are destroyed in reverse, so it also outlives the library.
  Log log;
  std::shared_ptr<LogCapture> logged = log.Capture();
  FontLibrary fonts{log};
};

TEST_F(Layout, WrapsAtSpacesAndLetsSpacesHang) {
  TextStyle style;
  style.size = 20.0f;
  // One pixel of slack lets "Hola mundo" fit whatever the rounding, yet is too little for a space
  // and "otra".
  style.box.x = Width("Hola mundo") + 1.0f;
  const std::string text = "Hola mundo otra vez y   adiós";
  // The added spaces give the first and last words a space on both sides, so the search for " word
  // " below finds them like the others, and finds only whole words.
  const std::string padded = " " + text + " ";
  const TextLayout layout = LayoutText(fonts, text, style);
  const auto lines = Lines(text, layout);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Hola mundo");
  // The three spaces before "adiós" matter here: if the break falls there, none of them may show
  // up at the end of one line or the start of the next.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(layout.lines[i].width, style.box.x) << lines[i];
    EXPECT_FALSE(lines[i].empty());
    EXPECT_NE(lines[i].front(), ' ') << lines[i];
    EXPECT_NE(lines[i].back(), ' ') << lines[i];
    // No word is cut: every word of a line is a word of the text.
    std::size_t from = 0;
    // For "Hola mundo" the first space is at 4, giving "Hola" and a new start at 5. Then find
    // returns npos, min turns that into the length 10, and the word is "mundo". Neighbouring
    // spaces give an empty word, which is skipped.
    while (from < lines[i].size()) {
      const std::size_t space = std::min(lines[i].find(' ', from), lines[i].size());
      const std::string word = lines[i].substr(from, space - from);
      if (!word.empty()) {
        EXPECT_NE(padded.find(" " + word + " "), std::string::npos) << word;
      }
      from = space + 1;
    }
  }
  // A word that does not fit moves whole to the next line.
  style.box.x = Width("uno dos") + 1.0f;
  // "uno dos" would fit in this box, so a layout that filled the line character by character would
  // leave "uno dos" and "dos".
  EXPECT_EQ(Lines("uno dosdos", LayoutText(fonts, "uno dosdos", style)), (std::vector<std::string>{"uno", "dosdos"}));
  // Without a box the text is one line as wide as measured.
  style.box.x = 0.0f;
  const TextLayout single = LayoutText(fonts, text, style);
  ASSERT_EQ(single.lines.size(), 1u);
  EXPECT_FLOAT_EQ(single.size.x, Width(text));
  // A box exactly as wide as the text does not wrap it.
  style.box.x = single.size.x;
  // The comparison with the box must let equality through. A label sized to its own measured text
  // would otherwise wrap.
  EXPECT_EQ(LayoutText(fonts, text, style).lines.size(), 1u);
}

TEST_F(Layout, BreaksAWordWiderThanTheBoxBetweenCharacters) {
  TextStyle style;
  style.size = 20.0f;
  // No slack this time: the box is exactly the first five letters wide, and the word has 21.
  style.box.x = Width("Super");
  const std::string word = "Supercalifragilistico";
  const TextLayout layout = LayoutText(fonts, word, style);
  const auto lines = Lines(word, layout);
  ASSERT_GE(lines.size(), 4u);
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(layout.lines[i].width, style.box.x);
    joined += lines[i];
  }
  // Joining the lines gives the word back, so a forced break inserts no hyphen and drops no byte.
  EXPECT_EQ(joined, word);
  // A box narrower than one letter still puts one letter a line, never none.
  style.box.x = 1.0f;
  // Each line has to take at least one character even when it does not fit. Otherwise the layout
  // would make no progress through the text.
  const TextLayout narrow = LayoutText(fonts, "abc", style);
  EXPECT_EQ(Lines("abc", narrow), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Layout, WrapsChineseJapaneseAndKoreanBetweenCharactersButNotBeforeClosingMarks) {
  // The texts mix characters that may not start a line (full stops, commas, the question mark, the
  // closing bracket) with an opening bracket that may not end one.
  const std::string texts[] = {"日本語の文章です。「これ」はテストです。", "我们今天去公园，好吗？",
                               "한국어문장입니다。"};
  for (const std::string& text : texts) {
    const float full = Width(text);
    // The box grows in steps of 7 from just over two characters, so the break is tried next to
    // many different characters. Stopping below the full width means each box calls for at least
    // two lines.
    for (float box = Width("日本") + 1.0f; box < full; box += 7.0f) {
      TextStyle style;
      style.size = 20.0f;
      style.box.x = box;
      const TextLayout layout = LayoutText(fonts, text, style);
      const auto lines = Lines(text, layout);
      ASSERT_GE(lines.size(), 2u) << text << " at " << box;
      std::string joined;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        joined += lines[i];
        // Decoding first makes front() and back() whole characters instead of single bytes. The
        // check for an empty line must come before them, since both are undefined on an empty
        // string.
        const std::u32string chars = DecodeUtf8(lines[i]);
        ASSERT_FALSE(chars.empty());
        for (char32_t closing : std::u32string_view(U"。、，？」")) {
          EXPECT_NE(chars.front(), closing) << text << " at " << box;
        }
        EXPECT_NE(chars.back(), U'「') << text << " at " << box;
        // A line may pass the box only by a closing mark kept with its character.
        EXPECT_LE(layout.lines[i].width, box + Width("。") + 0.5f);
      }
      EXPECT_EQ(joined, text);
    }
  }
}

TEST_F(Layout, LineBreaksAndEmptyText) {
  TextStyle style;
  style.size = 20.0f;
  // Taken at the same size as the style, so the heights below can be computed from it.
  const LineMetrics m = fonts.Metrics(20);
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // A break separates lines, so n breaks give n + 1 lines: "\n\n" gives three empty ones and "a\n"
  // ends with one. "\r\n" counts as a single break and a lone "\r" as one too. Only the empty text
  // has no line at all.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\nb", {"a", "b"}},
      {"a\n", {"a", ""}},
      {"\n\n", {"", "", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb", {"a", "b"}},
      {"uno  \ndos", {"uno", "dos"}},
  };
  for (const Case& c : cases) {
    const TextLayout layout = LayoutText(fonts, c.text, style);
    EXPECT_EQ(Lines(c.text, layout), c.lines) << c.text;
    // The height is one step for each line after the first plus the height of one line: three
    // lines give 2 + 1 line heights. The empty text needs its own case, or it would be given one
    // line height.
    const float expected =
        c.lines.empty() ? 0.0f : static_cast<float>(c.lines.size() - 1) * m.lineHeight + m.lineHeight;
    EXPECT_FLOAT_EQ(layout.size.y, expected) << c.text;
  }
  EXPECT_EQ(LayoutText(fonts, "", style).size, Vec2(0.0f, 0.0f));
}

TEST_F(Layout, AlignsLinesInTheBoxAndTheBlockVertically) {
  // The two lines differ clearly in width, so centring or right-aligning the whole block instead
  // of each line would show.
  const std::string text = "ab\nabcdefgh";
  for (auto h : {HorizontalAlign::Left, HorizontalAlign::Center, HorizontalAlign::Right}) {
    for (auto v : {VerticalAlign::Top, VerticalAlign::Middle, VerticalAlign::Bottom}) {
      for (float boxWidth : {0.0f, 300.0f}) {
        TextStyle style;
        style.size = 20.0f;
        style.box = Vec2(boxWidth, 200.0f);
        style.horizontal = h;
        style.vertical = v;
        const TextLayout layout = LayoutText(fonts, text, style);
        ASSERT_EQ(layout.lines.size(), 2u);
        // Without a box width the lines are aligned within the widest line, which is what size.x
        // holds.
        const float area = boxWidth > 0.0f ? boxWidth : layout.size.x;
        for (const TextLine& line : layout.lines) {
          switch (h) {
            case HorizontalAlign::Left:
              EXPECT_FLOAT_EQ(line.left, 0.0f);
              break;
            case HorizontalAlign::Center:
              // Half a pixel of tolerance leaves room for a centred line that is moved to a whole
              // pixel.
              EXPECT_NEAR(line.left + line.width * 0.5f, area * 0.5f, 0.5f);
              break;
            case HorizontalAlign::Right:
              EXPECT_FLOAT_EQ(line.left + line.width, area);
              break;
          }
          // Every quad lies within its line, give or take a glyph's side bearing.
          for (std::size_t q = line.firstQuad; q < line.firstQuad + line.quadCount; ++q) {
            EXPECT_GE(layout.quads[q].min.x, line.left - 2.0f);
            EXPECT_LE(layout.quads[q].max.x, line.left + line.width + 2.0f);
          }
        }
        switch (v) {
          case VerticalAlign::Top:
            EXPECT_FLOAT_EQ(layout.origin.y, 0.0f);
            break;
          case VerticalAlign::Middle:
            // The box is 200 high, so the middle of the block belongs at 100.
            EXPECT_NEAR(layout.origin.y + layout.size.y * 0.5f, 100.0f, 0.5f);
            break;
          case VerticalAlign::Bottom:
            EXPECT_FLOAT_EQ(layout.origin.y + layout.size.y, 200.0f);
            break;
        }
        // Baselines go down the page (y grows downwards) by one line height.
        EXPECT_FLOAT_EQ(layout.lines[1].baseline - layout.lines[0].baseline, fonts.Metrics(20).lineHeight);
        // Baselines and quads are given in box coordinates with the vertical origin already in
        // them. Adding origin.y again when drawing would shift middle and bottom aligned text
        // twice.
        EXPECT_GT(layout.lines[0].baseline, layout.origin.y);
        for (const GlyphQuad& q : layout.quads) {
          EXPECT_GE(q.min.y, layout.origin.y - 1.0f);
          EXPECT_LE(q.max.y, layout.origin.y + layout.size.y + 1.0f);
        }
      }
    }
  }
}

TEST_F(Layout, MeasureMatchesLayoutAndTheMeasurer) {
  // The measurer takes text, size and wrap width, where a width of 0 means no wrapping, as in a
  // style's box.
  const TextMeasurer measure = MakeMeasurer(fonts);
  const std::string texts[] = {
      "Hola",   "Ğğİış ąęłńóśźż",    "Привет, мир", "漢字かな한글", "Uno dos tres cuatro cinco seis",
      "a\n\nb", "  lead and trail  "};
  for (const std::string& text : texts) {
    for (float width : {0.0f, 60.0f, 150.0f}) {
      for (float size : {12.0f, 24.0f}) {
        TextStyle style;
        style.size = size;
        style.box.x = width;
        const TextLayout layout = LayoutText(fonts, text, style);
        const Vec2 measured = MeasureText(fonts, text, style);
        // Exact equality is wanted here. A caller that reserves space with one function and draws
        // with the other would see even a small difference as an extra line or a cut glyph.
        EXPECT_EQ(measured, layout.size) << text << " " << width;
        EXPECT_EQ(measure(text, size, width), measured) << text << " " << width;
        float widest = 0.0f;
        for (const TextLine& l : layout.lines) widest = std::max(widest, l.width);
        // The block is as wide as its widest line, not as wide as the box it was wrapped in.
        EXPECT_FLOAT_EQ(layout.size.x, widest);
        // Wrapping at the measured width of the unwrapped text keeps its lines.
        if (width == 0.0f) {
          // The measured width is fed back as the box. If it came out slightly too small, the
          // widest line would wrap and the line count would grow.
          style.box.x = layout.size.x;
          EXPECT_EQ(LayoutText(fonts, text, style).lines.size(), layout.lines.size()) << text;
        }
      }
    }
  }
  // The one-line measures agree with the layout, sizes rounded the same way.
  TextStyle style;
  style.size = 17.6f;
  EXPECT_EQ(LineWidth(fonts, "Привет 漢字", 17.6f), LayoutText(fonts, "Привет 漢字", style).size.x);
  // Metrics are looked up by whole pixel size, so 17.6 counts as 18. A size that is not a number
  // falls back to 16 instead of reaching the rounding.
  EXPECT_EQ(LineHeight(fonts, 17.6f), fonts.Metrics(18).lineHeight);
  EXPECT_EQ(LineHeight(fonts, std::nanf("")), fonts.Metrics(16).lineHeight);
  // Bigger text is wider; trailing spaces do not count.
  EXPECT_GT(measure("Hola", 40.0f, 0.0f).x, measure("Hola", 20.0f, 0.0f).x * 1.8f);
  EXPECT_EQ(measure("Hola   ", 20.0f, 0.0f), measure("Hola", 20.0f, 0.0f));
  // Leading spaces do count, unlike trailing ones, so an indent keeps its width.
  EXPECT_GT(measure("  Hola", 20.0f, 0.0f).x, measure("Hola", 20.0f, 0.0f).x);
}

TEST_F(Layout, QuadsPointAtTheirGlyphsInTheAtlas) {
  TextStyle style;
  style.size = 24.0f;
  style.color = Color(1.0f, 0.5f, 0.25f, 1.0f);
  const std::string text = "Añ Жя 漢か한";
  const TextLayout layout = LayoutText(fonts, text, style);
  ASSERT_EQ(layout.quads.size(), 7u);  // spaces draw nothing
  // Byte offsets of the drawn characters. "A" takes one byte, "ñ", "Ж" and "я" two, the last three
  // characters three each, and the spaces at 3 and 8 are passed over: 1 + 2 + 1 puts "Ж" at 4.
  const std::uint32_t starts[] = {0, 1, 4, 6, 9, 12, 15};
  const auto& opts = fonts.Atlas().Options();
  for (std::size_t i = 0; i < layout.quads.size(); ++i) {
    const GlyphQuad& q = layout.quads[i];
    EXPECT_EQ(q.byteOffset, starts[i]);
    EXPECT_EQ(q.color, style.color);
    EXPECT_FALSE(q.missing);
    // The page is signed, so it is checked for being negative before the cast below turns it into
    // an unsigned index.
    ASSERT_GE(q.page, 0);
    ASSERT_LT(static_cast<std::size_t>(q.page), fonts.Atlas().PageCount());
    // One texel a pixel: the quad is as big as its atlas rectangle.
    EXPECT_FLOAT_EQ(q.max.x - q.min.x, (q.uvMax.x - q.uvMin.x) * static_cast<float>(opts.pageWidth));
    EXPECT_FLOAT_EQ(q.max.y - q.min.y, (q.uvMax.y - q.uvMin.y) * static_cast<float>(opts.pageHeight));
    EXPECT_EQ(q.min.x, std::round(q.min.x));  // on the pixel grid
    EXPECT_EQ(q.min.y, std::round(q.min.y));
    // The rectangle holds ink.
    const Picture& pic = fonts.Atlas().Page(static_cast<std::size_t>(q.page)).picture;
    // Rounded, not truncated: a coordinate that stands for texel 42 may come back as 41.9999, and
    // truncation would start the rectangle one texel too early.
    const int x0 = static_cast<int>(std::lround(q.uvMin.x * static_cast<float>(opts.pageWidth)));
    const int y0 = static_cast<int>(std::lround(q.uvMin.y * static_cast<float>(opts.pageHeight)));
    float ink = 0.0f;
    for (int y = 0; y < static_cast<int>(q.max.y - q.min.y); ++y) {
      for (int x = 0; x < static_cast<int>(q.max.x - q.min.x); ++x) ink += pic.At(x0 + x, y0 + y).a;
    }
    // The sum of alpha must exceed that of five fully covered texels, so an empty rectangle or a
    // few faint edge texels do not pass.
    EXPECT_GT(ink, 5.0f) << i;
  }
  // Quads go left to right on one line.
  for (std::size_t i = 1; i < layout.quads.size(); ++i) EXPECT_GT(layout.quads[i].min.x, layout.quads[i - 1].min.x);
  EXPECT_EQ(layout.atlasEpoch, fonts.Atlas().Epoch());
}

TEST_F(Layout, KerningAndLineSpacingMoveGlyphs) {
  // "A" and "V" lean into each other, so kerning makes the pair narrower than its parts. "HH" has
  // no such gap to close and is exactly two advances wide.
  EXPECT_LT(Width("AV", 32.0f), Width("A", 32.0f) + Width("V", 32.0f));
  EXPECT_FLOAT_EQ(Width("HH", 32.0f), 2.0f * Width("H", 32.0f));
  TextStyle style;
  style.size = 20.0f;
  style.lineSpacing = 2.0f;
  const TextLayout wide = LayoutText(fonts, "a\nb\nc", style);
  const float lineHeight = fonts.Metrics(20).lineHeight;
  EXPECT_FLOAT_EQ(wide.lines[1].baseline - wide.lines[0].baseline, 2.0f * lineHeight);
  // Spacing stretches the steps between lines but not the last line itself: two steps of 2 line
  // heights plus 1 make 5, not 6.
  EXPECT_FLOAT_EQ(wide.size.y, 4.0f * lineHeight + lineHeight);
}

TEST_F(Layout, ControlCharactersTabsAndZeroWidthSpaces) {
  EXPECT_FLOAT_EQ(Width("a\tb"), Width("a b"));
  // The literal is split because a hexadecimal escape takes as many digits as follow, and "b" is
  // one.
  EXPECT_FLOAT_EQ(Width("a\x01\x7F"
                        "b"),
                  Width("ab"));
  EXPECT_FLOAT_EQ(Width("a\u200Bb\uFEFF"), Width("ab"));
  TextStyle style;
  style.size = 20.0f;
  style.box.x = Width("aaaa") + 1.0f;
  const std::string text = "aaaa\u200Baaaa";
  // The break falls at the zero-width space, and that character belongs to neither line. A cut
  // forced between letters would also come after four of them, but would leave the zero-width
  // space at the start of the second line.
  EXPECT_EQ(Lines(text, LayoutText(fonts, text, style)), (std::vector<std::string>{"aaaa", "aaaa"}));
  // A combining sound mark (U+3099, no advance) stays with its kana, even when
  // the closing mark after it must be pushed to the next line.
  ASSERT_EQ(fonts.GetGlyph(0x3099, 20).advance, 0.0f);
  style.box.x = Width("か") + 1.0f;
  const std::string marked = "か\u3099。";
  // Only one kana fits, so there is no earlier character to carry over with the full stop and it
  // may start a line here. Moving the last code point down with it would tear the sound mark off
  // its kana.
  EXPECT_EQ(Lines(marked, LayoutText(fonts, marked, style)), (std::vector<std::string>{"か\u3099", "。"}));
}

TEST_F(Layout, MissingCharactersAndInvalidBytesStillTakeTheirPlace) {
  FontOptions latinOnly;
  // The second library gets just the one file that draws "A" and no system fonts, so the Chinese
  // character has no face to fall back on.
  latinOnly.sources.files = {fonts.FaceFor(U'A')->path};
  latinOnly.sources.systemFonts = false;
  FontLibrary latin(log, latinOnly);
  TextStyle style;
  style.size = 20.0f;
  const TextLayout layout = LayoutText(latin, "A漢B", style);
  ASSERT_EQ(layout.quads.size(), 3u);
  EXPECT_TRUE(layout.missingGlyphs);
  EXPECT_FALSE(layout.quads[0].missing);
  EXPECT_TRUE(layout.quads[1].missing);
  // A missing character is given a visible width and pushes the next glyph along. With no width,
  // "A" and "B" would close up and hide that something is absent.
  EXPECT_GT(layout.quads[1].max.x - layout.quads[1].min.x, 2.0f);
  EXPECT_GE(layout.quads[2].min.x, layout.quads[1].max.x);

  // Bad bytes become U+FFFD, which the font draws.
  const TextLayout bad = LayoutText(fonts, "a\xFF\xC0z", style);
  // Each bad byte gets a replacement of its own, so the quads start at bytes 0, 1, 2 and 3.
  // Nothing counts as missing, since the font has a glyph for the replacement character.
  ASSERT_EQ(bad.quads.size(), 4u);
  EXPECT_EQ(bad.quads[1].byteOffset, 1u);
  EXPECT_EQ(bad.quads[2].byteOffset, 2u);
  EXPECT_FALSE(bad.missingGlyphs);
  EXPECT_EQ(bad.quads[1].uvMin, fonts.GetGlyph(REPLACEMENT_CHARACTER, 20).uvMin);
}

TEST_F(Layout, OddStylesAreTamed) {
  TextStyle style;
  style.size = std::nanf("");
  style.box = Vec2(-5.0f, std::numeric_limits<float>::infinity());
  style.lineSpacing = std::nanf("");
  const TextLayout layout = LayoutText(fonts, "Hola\nmundo", style);
  // Two lines, one for each side of the break: a negative width is treated as no box, not as one
  // too narrow for a letter.
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_TRUE(std::isfinite(layout.size.x) && std::isfinite(layout.size.y));
  EXPECT_GT(layout.size.x, 0.0f);
  style.size = -40.0f;
  EXPECT_TRUE(std::isfinite(MeasureText(fonts, "Hola", style).x));
  // Only a finite result is asked for, so the way an extreme size is limited can change without
  // touching this test.
  style.size = 1.0e9f;
  EXPECT_TRUE(std::isfinite(MeasureText(fonts, "Hola", style).x));
}

// Seeded random texts of words, marks, spaces, breaks and bad bytes: the lines
// lose nothing but breaking white space, and quads belong to their lines.
TEST_F(Layout, RandomTextsKeepTheLayoutConsistent) {
  const std::string pieces[] = {"Hola", "mundo", "Ğğİış",    "ąęłńóśźż", "Привет", "漢字", "かな",
                                "한글", "。",    "「これ」", "\n",       " ",      "  ",   "\t",
                                "\r\n", "\xFF",  "\xE6\xBC", "\u200B",   "AV"};
  // The seed is fixed, so a failing round number printed below leads to the same text and style on
  // the next run.
  Random random(2024);
  for (int round = 0; round < 150; ++round) {
    std::string text;
    const int count = random.Range(0, 30);
    // The upper bound of Range is exclusive, so the piece count can be passed as it stands without
    // reading past the array.
    for (int i = 0; i < count; ++i) text += pieces[random.Range(0, static_cast<int>(std::size(pieces)))];
    TextStyle style;
    style.size = static_cast<float>(random.Range(8, 40));
    // The first draw is 0 or 1 and decides whether there is a wrap width at all, so both ways of
    // laying out get their share of rounds.
    style.box = Vec2(random.Range(0, 2) ? static_cast<float>(random.Range(1, 300)) : 0.0f,
                     static_cast<float>(random.Range(0, 200)));
    style.horizontal = static_cast<HorizontalAlign>(random.Range(0, 3));
    style.vertical = static_cast<VerticalAlign>(random.Range(0, 3));
    const TextLayout layout = LayoutText(fonts, text, style);
    ASSERT_EQ(MeasureText(fonts, text, style), layout.size) << round;
    // Both run along with the lines: where the previous line ended in the text, and which quad the
    // next line must start with.
    std::size_t at = 0;
    std::size_t quad = 0;
    for (const TextLine& line : layout.lines) {
      // Between lines only white space, line breaks and zero-width characters.
      for (char32_t c : DecodeUtf8(text.substr(at, line.byteBegin - at))) {
        ASSERT_TRUE(c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x200B)
            << round << ": lost U+" << std::hex << static_cast<unsigned>(c);
      }
      ASSERT_GE(line.byteBegin, at) << round;
      ASSERT_LE(line.byteBegin, line.byteEnd);
      // Lines own consecutive runs of quads with no gap or overlap. With the total compared after
      // the loop, this shows that no quad is left without a line.
      ASSERT_EQ(line.firstQuad, quad);
      for (std::size_t q = line.firstQuad; q < line.firstQuad + line.quadCount; ++q) {
        const GlyphQuad& g = layout.quads[q];
        ASSERT_GE(g.byteOffset, line.byteBegin);
        ASSERT_LT(g.byteOffset, line.byteEnd);
        ASSERT_TRUE(std::isfinite(g.min.x) && std::isfinite(g.max.y));
        ASSERT_LE(g.min.x, g.max.x);
      }
      quad += line.quadCount;
      at = line.byteEnd;
    }
    ASSERT_EQ(quad, layout.quads.size());
    // What follows the last line must be blank too. When there are no lines, this covers the whole
    // text.
    for (char32_t c : DecodeUtf8(text.substr(at))) {
      ASSERT_TRUE(c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == 0x200B) << round;
    }
  }
}

TEST_F(Layout, HugeAndRandomInputNeitherCrashesNorHangs) {
  // A megabyte of mixed scripts with bad bytes in it, wrapped.
  const std::string piece = "Hola Ğğİış Привет 漢字かな한글 \xFF\xE6\xBC mundo。\n";
  std::string big;
  while (big.size() < (1u << 20)) big += piece;
  TextStyle style;
  style.size = 16.0f;
  style.box.x = 400.0f;
  const TextLayout layout = LayoutText(fonts, big, style);
  // The text is made of whole pieces, each with one line break, so the division is exact and gives
  // the fewest lines possible. Wrapping can only add more.
  EXPECT_GE(layout.lines.size(), big.size() / piece.size());
  EXPECT_TRUE(std::isfinite(layout.size.y));
  EXPECT_LE(layout.size.x, 400.0f);
  // The text ends with a line break: an empty last line, the one before ends at the break.
  ASSERT_GE(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines.back().byteBegin, big.size());
  EXPECT_EQ(layout.lines.back().byteEnd, big.size());
  EXPECT_EQ(layout.lines[layout.lines.size() - 2].byteEnd, big.size() - 1);

  // A megabyte of seeded random bytes, without spaces to break at.
  Random random(42);
  std::string noise(1u << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random.Range(0, 256));
  const TextLayout rough = LayoutText(fonts, noise, style);
  EXPECT_GT(rough.lines.size(), 1u);
  // The content is arbitrary, so only the ranges are checked: each must be in order and stay
  // inside the text, or cutting a line out of it would go wrong.
  for (const TextLine& l : rough.lines) {
    ASSERT_LE(l.byteBegin, l.byteEnd);
    ASSERT_LE(l.byteEnd, noise.size());
  }
}

}  // namespace
}  // namespace engine::text
