/*
 * Plugs the font-based measurer into the UI and checks that lines broken by the UI are as wide as
 * the text layout makes them. The UI places text with the measurer while drawing goes through
 * LayoutText, so the two must agree exactly or text would leave its box.
 */
#include "engine/text/ui_font_measurer.hpp"

#include <gtest/gtest.h>

#include "engine/platform/headless/headless_runner.hpp"
#include "engine/text/text_layout.hpp"
#include "engine/text/text_service.hpp"
#include "engine/ui/ui_system.hpp"

namespace engine::text {
namespace {

TEST(FontTextMeasurer, UiLinesBreakWhereTheFontsSayAndFitTheBox) {
  HeadlessRunner run;
  TextService& text = run.Ctx().GetService<TextService>();
  UiSystem& ui = run.Ctx().GetService<UiSystem>();
  ui.SetTextMeasurer(text.UiMeasurer());
  const UiTextMeasurer& measurer = ui.TextMeasurer();

  // Real widths: "W" is wider than "i", unlike a fixed advance.
  EXPECT_GT(measurer.LineWidth("WWWW", 20.0f), 2.0f * measurer.LineWidth("iiii", 20.0f));
  EXPECT_EQ(measurer.LineWidth("Hola 漢字", 20.0f), LineWidth(text.Fonts(), "Hola 漢字", 20.0f));
  EXPECT_EQ(measurer.LineHeight(20.0f), text.Fonts().Metrics(20).lineHeight);
  // A size that is zero, negative or not a number measures as nothing here, whereas the free
  // LineHeight function falls back to a default size.
  EXPECT_EQ(measurer.LineWidth("Hola", 0.0f), 0.0f);
  EXPECT_EQ(measurer.LineHeight(-3.0f), 0.0f);
  EXPECT_EQ(measurer.LineWidth("Hola", std::nanf("")), 0.0f);

  UiText label;
  label.text = "Elige un personaje y siéntate a la mesa";
  label.fontSize = 20.0f;
  // Two pixels of slack keep the first three words together but leave no room for the next space
  // and "y".
  const float width = measurer.LineWidth("Elige un personaje", 20.0f) + 2.0f;
  const UiTextLayout layout = label.Layout(UiBox{Vec2(0.0f), Vec2(width, 200.0f)}, measurer);
  ASSERT_GE(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0].text, "Elige un personaje");
  for (const UiTextLine& line : layout.lines) {
    EXPECT_LE(line.width, width);
    // What the renderer draws for the line is as wide as the UI placed it.
    TextStyle style;
    style.size = 20.0f;
    EXPECT_EQ(LayoutText(text.Fonts(), line.text, style).size.x, line.width) << line.text;
  }
}

TEST(FontTextMeasurer, KeepsItsFontsAliveAndCopesWithNone) {
  Log log;
  log.SetStderr(false);
  std::shared_ptr<const UiTextMeasurer> measurer;
  {
    // The local pointer is gone after this block, so the measurer's own share is all that keeps
    // the fonts alive for the call below.
    auto fonts = std::make_shared<FontLibrary>(log);
    measurer = std::make_shared<FontTextMeasurer>(fonts, "ja");
  }
  // One full-width character is about as wide as the font size, so more than 16 means both were
  // measured.
  EXPECT_GT(measurer->LineWidth("漢字", 16.0f), 16.0f);
  const FontTextMeasurer none(nullptr);
  EXPECT_EQ(none.LineWidth("abc", 16.0f), 0.0f);
  EXPECT_EQ(none.LineHeight(16.0f), 0.0f);
}

}  // namespace
}  // namespace engine::text
