/*
 * Draws layouts into small pictures and reads the pixels back. A layout holds only positions and
 * atlas rectangles, so DrawText also needs the font library that made it, with the atlas still as
 * it was then. The first test checks where ink lands and where it must not; the second covers
 * clipping, unusable offsets, an invalid picture and a layout whose atlas has been emptied.
 */
#include "engine/text/text_picture.hpp"

#include <gtest/gtest.h>

namespace engine::text {
namespace {

class TextPicture : public testing::Test {
 protected:
  void SetUp() override { log.SetStderr(false); }
  Log log;
  FontLibrary fonts{log};
};

TEST_F(TextPicture, DrawsEveryScriptInsideTheLayoutAndNothingElsewhere) {
  TextStyle style;
  style.size = 24.0f;
  style.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
  const TextLayout layout = LayoutText(fonts, "Hola Жж 漢字", style);
  const Color background(0.1f, 0.2f, 0.3f, 1.0f);
  Picture picture = Picture::Solid("text", 260, 60, background);
  const Vec2 offset(12.0f, 8.0f);
  DrawText(picture, fonts, layout, offset);

  // Each glyph leaves red ink in its own rectangle.
  for (const GlyphQuad& q : layout.quads) {
    int red = 0;
    for (int y = static_cast<int>(q.min.y + offset.y); y < static_cast<int>(q.max.y + offset.y); ++y) {
      for (int x = static_cast<int>(q.min.x + offset.x); x < static_cast<int>(q.max.x + offset.x); ++x) {
        const Color c = picture.At(x, y);
        // Counts pixels that are mostly covered. Blending red over the background gives r = 0.1 +
        // 0.9a, which passes 0.8 at a coverage of about 0.78, so faint glyph edges do not count.
        if (c.r > 0.8f && c.g < 0.1f) ++red;
      }
    }
    EXPECT_GT(red, 3) << "glyph at byte " << q.byteOffset;
  }
  // Outside the text block the picture is untouched, and it stays opaque everywhere.
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Color c = picture.At(x, y);
      EXPECT_NEAR(c.a, 1.0f, 1e-6f);
      const bool inside =
          x >= offset.x - 2.0f && x < offset.x + layout.size.x + 2.0f && y >= offset.y && y < offset.y + layout.size.y;
      if (!inside) {
        // The corner lies outside the block, which starts at 12, 8. Comparing pixels with it stays
        // exact even if the picture rounds the colours it stores.
        ASSERT_EQ(c, picture.At(0, 0)) << x << "," << y;
      }
    }
  }
  // Ties the corner to the real background. Without this, a fill of the whole picture would pass
  // the comparisons above.
  EXPECT_NEAR(picture.At(0, 0).b, 0.3f, 0.01f);
}

TEST_F(TextPicture, ClipsAtTheEdgesAndSkipsStaleLayouts) {
  TextStyle style;
  style.size = 30.0f;
  const TextLayout layout = LayoutText(fonts, "Wide text 漢字", style);
  Picture small = Picture::Solid("small", 20, 10, Color::Black());
  DrawText(small, fonts, layout, Vec2(-15.0f, -12.0f));  // partly off every side
  DrawText(small, fonts, layout, Vec2(1.0e9f, -1.0e9f));
  // Offsets this large do not fit an int, so the clipping has to happen before any conversion to
  // pixel indices.
  DrawText(small, fonts, layout, Vec2(-3.0e12f, 4.0e15f));
  DrawText(small, fonts, layout, Vec2(std::nanf(""), 0.0f));
  bool inked = false;
  for (int y = 0; y < small.height; ++y) {
    for (int x = 0; x < small.width; ++x) inked = inked || small.At(x, y).r > 0.5f;
  }
  // All four draws went into the same picture, so the ink of the first must still be there after
  // the unusable offsets.
  EXPECT_TRUE(inked);

  Picture empty;
  DrawText(empty, fonts, layout);  // an invalid picture is left alone

  fonts.Clear();  // the layout's quads point at pages that are gone
  Picture fresh = Picture::Solid("fresh", 20, 10, Color::Black());
  DrawText(fresh, fonts, layout, Vec2(0.0f));
  for (int y = 0; y < fresh.height; ++y) {
    for (int x = 0; x < fresh.width; ++x) ASSERT_EQ(fresh.At(x, y), Color::Black());
  }
}

}  // namespace
}  // namespace engine::text
