// Drawing the user interface and 3D texts with the fonts, headless: what the
// overlay receives for images and texts, the measurer the UI model lays out
// with, and how 3D texts are anchored.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "engine/render/render_scene.hpp"
#include "engine/render/screen_overlay.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/ui_drawing.hpp"
#include "engine/text/text_service.hpp"
#include "engine/ui/ui_canvas.hpp"
#include "engine/ui/ui_graphic.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_system.hpp"
#include "engine/ui/ui_text.hpp"

namespace {

using engine::Color;
using engine::OverlayQuad;
using engine::Vec2;

// Each test starts with a world holding one canvas, on which Element places things in canvas
// units. The tests then read the overlay's quads, which are in pixels, or ask a service directly.
class UiDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_.Ctx().SetScreenSize(Vec2(800, 600));
    drawing_ = &run_.Ctx().GetService<engine::UiDrawing>();
    auto& canvasObject = run_.GetWorld().Create("Canvas");
    auto& canvas = canvasObject.Add<engine::UiCanvas>();
    canvas.referenceResolution = Vec2(400, 300);  // two pixels per unit
    // 800 / 400 and 600 / 300 are both 2, so the two axes agree on the scale and expected pixels
    // are simply doubled units.
    canvas.scaleMode = engine::UiScaleMode::Fit;
    canvas_ = &canvasObject;
  }
  engine::SceneObject& Element(const char* name, Vec2 position, Vec2 size) {
    auto& o = run_.GetWorld().Create(name, canvas_);
    auto& rect = o.Add<engine::UiRect>();
    // With these zeros and the pivot at (0, 0), position is the element's bottom-left corner,
    // measured from that of the canvas.
    rect.Place(Vec2(0, 0), position, size);
    rect.pivot = Vec2(0, 0);
    return o;
  }
  // Returns a copy of the quads, so a result stays as it was when the overlay collects again.
  std::vector<OverlayQuad> Collect() {
    auto& overlay = run_.Ctx().GetService<engine::ScreenOverlay>();
    overlay.Collect();
    return overlay.Quads();
  }

  engine::HeadlessRunner run_;
  engine::UiDrawing* drawing_ = nullptr;
  engine::SceneObject* canvas_ = nullptr;
};

TEST_F(UiDrawingTest, ImagesBecomeQuadsOnTheirScreenCorners) {
  auto& o = Element("image", Vec2(10, 20), Vec2(50, 25));
  auto& image = o.Add<engine::UiImage>();
  image.color = Color(1, 0, 0, 0.5f);
  const auto quads = Collect();
  ASSERT_EQ(quads.size(), 1u);
  // Corner 0 is (10, 20) × 2, and corner 2 is (10 + 50, 20 + 25) × 2.
  EXPECT_EQ(quads[0].corners[0], Vec2(20, 40));    // bottom-left, canvas units × 2
  EXPECT_EQ(quads[0].corners[2], Vec2(120, 90));   // top-right
  EXPECT_EQ(quads[0].color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(quads[0].picture, nullptr);
  // No step runs before the next Collect, so collecting itself must leave out an object that was
  // switched off.
  o.SetActive(false);
  EXPECT_TRUE(Collect().empty());
}

TEST_F(UiDrawingTest, TextsInEveryScriptBecomeGlyphsInsideTheirBox) {
  if (!run_.Ctx().GetService<engine::text::TextService>().Fonts().HasFonts()) GTEST_SKIP() << "no fonts installed";
  struct Case {
    const char* text;
    std::size_t glyphs;  // characters other than spaces
  };
  // The counts are 5 + 4 letters around a space in the first text, and 2 + 5 + 2 in the last,
  // which mixes Han, katakana and hangul.
  for (const Case& c : {Case{"Ğğİış ąęłń", 9}, Case{"Шашки", 5}, Case{"跳棋チェッカー체커", 9}}) {
    auto& o = Element("text", Vec2(10, 100), Vec2(300, 40));
    auto& text = o.Add<engine::UiText>();
    text.text = c.text;
    text.fontSize = 20.0f;
    text.color = Color(0, 1, 0);
    run_.Step();
    const auto quads = Collect();
    ASSERT_EQ(quads.size(), c.glyphs) << c.text;
    // In pixels the box runs from (20, 200) to (620, 280), twice the units given to Element.
    const engine::UiBox box = o.Find<engine::UiRect>()->ScreenBounds();
    for (const OverlayQuad& q : quads) {
      ASSERT_NE(q.picture, nullptr);
      EXPECT_EQ(q.color, Color(0, 1, 0));
      for (const Vec2& p : q.corners) {
        EXPECT_GE(p.x, box.min.x - 2.0f) << c.text;
        EXPECT_LE(p.y, box.max.y + 2.0f) << c.text;
        EXPECT_GE(p.y, box.min.y - 12.0f) << c.text;  // descenders may hang below a tight box
      }
      // The glyph's page holds coverage inside the rectangle its uvs point at.
      const engine::Picture& page = *q.picture;
      // uv holds two corners as fractions of the page, x and y for the near one, z and w for the
      // far one, so multiplying by the page size gives pixels.
      const int x0 = static_cast<int>(q.uv.x * static_cast<float>(page.width));
      const int x1 = static_cast<int>(q.uv.z * static_cast<float>(page.width));
      const int y0 = static_cast<int>(q.uv.y * static_cast<float>(page.height));
      const int y1 = static_cast<int>(q.uv.w * static_cast<float>(page.height));
      float coverage = 0.0f;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) coverage = std::max(coverage, page.At(x, y).a);
      // The highest alpha is enough: uvs that pointed at an empty part of the page would give 0,
      // however thin the strokes of the right glyph are.
      EXPECT_GT(coverage, 0.5f) << c.text;
    }
    // Collect gathers the whole overlay, so the old text must be gone before the next case or its
    // quads would be added to the count.
    run_.GetWorld().Destroy(o);
    run_.Step();
  }
}

TEST_F(UiDrawingTest, TheUiModelMeasuresWithTheFonts) {
  auto& fonts = run_.Ctx().GetService<engine::text::TextService>().Fonts();
  const auto& measurer = run_.Ctx().GetService<engine::UiSystem>().TextMeasurer();
  EXPECT_FLOAT_EQ(measurer.LineWidth("Sobremesa", 24.0f), engine::text::LineWidth(fonts, "Sobremesa", 24.0f));
  EXPECT_FLOAT_EQ(measurer.LineHeight(24.0f), engine::text::LineHeight(fonts, 24.0f));
  EXPECT_EQ(measurer.LineWidth("Sobremesa", 0.0f), 0.0f);
  // Narrow glyphs are narrower than wide ones: not a fixed advance.
  if (fonts.HasFonts()) {
    EXPECT_LT(measurer.LineWidth("iiii", 24.0f), measurer.LineWidth("WWWW", 24.0f));
  }
}

TEST_F(UiDrawingTest, TextMeshesAreAnchoredByTheirAlignment) {
  if (!run_.Ctx().GetService<engine::text::TextService>().Fonts().HasFonts()) GTEST_SKIP() << "no fonts installed";
  auto& o = run_.GetWorld().Create("label");
  auto& mesh = o.Add<engine::TextMesh>();
  mesh.text = "Damas";
  // mesh is captured by reference, so each call lays it out with the alignment and baseline set
  // just before.
  auto extent = [&] {
    const engine::TextMeshGlyphs g = drawing_->LayoutTextMesh(mesh);
    EXPECT_EQ(g.quads.size(), 5u);
    EXPECT_FALSE(g.pages.empty());
    // The limits start inside out, so the first quad replaces all four.
    engine::Vec4 e(1e9f, 1e9f, -1e9f, -1e9f);  // min x, min y, max x, max y
    for (const auto& q : g.quads) {
      e.x = std::min(e.x, q.rect.x);
      e.y = std::min(e.y, q.rect.y);
      // rect is x, y, width and height, so the far edges are sums.
      e.z = std::max(e.z, q.rect.x + q.rect.z);
      e.w = std::max(e.w, q.rect.y + q.rect.w);
      EXPECT_LT(static_cast<std::size_t>(q.page), g.pages.size());
    }
    return e;
  };
  mesh.align = engine::TextAlign::Center;
  mesh.baseline = engine::TextBaseline::Middle;
  const engine::Vec4 c = extent();
  // The left and right edges cancel out around the origin, as -1.5 and 1.5 would. A sum of 0.15
  // means the centre is off by half that.
  EXPECT_NEAR(c.x + c.z, 0.0f, 0.15f);  // centred on the origin
  EXPECT_GT(c.w, 0.0f);
  EXPECT_LT(c.y, 0.0f);
  EXPECT_LT(c.w - c.y, 1.2f);  // within about a line height
  mesh.align = engine::TextAlign::Left;
  mesh.baseline = engine::TextBaseline::Bottom;
  const engine::Vec4 l = extent();
  EXPECT_NEAR(l.x, 0.0f, 0.15f);
  // No letter of the word goes below the baseline, so its lowest edge may sit above the origin,
  // but not under it beyond the tolerance.
  EXPECT_GE(l.y, -0.05f);
  mesh.align = engine::TextAlign::Right;
  mesh.baseline = engine::TextBaseline::Top;
  const engine::Vec4 r = extent();
  EXPECT_NEAR(r.z, 0.0f, 0.15f);
  EXPECT_LE(r.w, 0.05f);
  // The render scene lays texts out through the drawing.
  EXPECT_TRUE(static_cast<bool>(run_.Ctx().GetService<engine::RenderScene>().textLayout));
}

}  // namespace
