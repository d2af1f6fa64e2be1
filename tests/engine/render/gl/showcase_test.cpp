// The showcase in a window (label "window"): 60 frames at 1280 x 720, a
// screenshot written as PNG, and the picture checked: not blank, the board's
// two square colours where the board is, the pieces on their squares, the
// panel's text drawn.

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/platform/headless/headless_runner.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gl/renderer.hpp"
#include "gl_window.hpp"
#include "scenes/showcase.hpp"
#if SOBREMESA_SHOWCASE_UI
#include "engine/core/scene_object.hpp"
#include "engine/ui/ui_rect.hpp"
#endif

namespace {

using engine::Color;
using engine::Picture;
using engine::Vec2;
using engine::Vec3;
namespace showcase = sobremesa::scenes::showcase;

constexpr int W = 1280, H = 720;

std::filesystem::path ScreenshotPath() {
  if (const char* dir = std::getenv("SOBREMESA_SCREENSHOT_DIR")) return std::filesystem::path(dir) / "showcase.png";
  return std::filesystem::temp_directory_path() / "sobremesa-showcase.png";
}

Color At(const Picture& p, Vec3 screen) {
  return p.At(static_cast<int>(screen.x), p.height - 1 - static_cast<int>(screen.y));
}
float Brightness(Color c) { return (c.r + c.g + c.b) / 3.0f; }
// Hue-free comparison: the colour's direction, so that light and shadow do not matter.
float ChromaDistance(Color a, Color b) {
  const Vec3 x = glm::normalize(Vec3(a.r, a.g, a.b) + Vec3(1e-3f)), y = glm::normalize(Vec3(b.r, b.g, b.b) + Vec3(1e-3f));
  return glm::distance(x, y);
}

TEST(ShowcaseWindowTest, SixtyFramesMakeAPictureOfTheBoardAndThePanel) {
  testing_gl::GlWindow window(W, H);
  if (!window.Available()) GTEST_SKIP() << window.Reason();
  engine::HeadlessRunner run;
  run.Ctx().SetScreenSize(Vec2(W, H));
  auto& renderer = run.Ctx().GetService<engine::gl::Renderer>();
  ASSERT_TRUE(renderer.Init(engine::gl::GlProfile::Core33));
  renderer.SetTargetFramebuffer(window.Framebuffer());
  run.Ctx().GetScenes().Register(1, "showcase", [](engine::Context& c) { sobremesa::scenes::BuildShowcase(c); });
  run.Ctx().GetScenes().Load(1);
  run.RunFrames(60);
  const Picture shot = renderer.ReadPixels();
  ASSERT_EQ(shot.width, W);
  ASSERT_EQ(shot.height, H);
  const auto path = ScreenshotPath();
  ASSERT_TRUE(stbi_write_png(path.string().c_str(), W, H, 4, shot.pixels.data(), W * 4)) << path;
  std::cout << "showcase screenshot: " << path.string() << "\n";

  // Not blank: many distinct colours, and the clear colour covers little.
  std::set<std::uint32_t> colours;
  int clear = 0, samples = 0;
  const Color clearColor = engine::Camera::Main(run.Ctx())->clearColor;
  for (int y = 0; y < H; y += 7) {
    for (int x = 0; x < W; x += 7) {
      const std::size_t i = (static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)) * 4;
      colours.insert((shot.pixels[i] >> 3) << 10 | (shot.pixels[i + 1] >> 3) << 5 | (shot.pixels[i + 2] >> 3));
      const Color c = shot.At(x, y);
      clear += std::abs(c.r - clearColor.r) + std::abs(c.g - clearColor.g) + std::abs(c.b - clearColor.b) < 0.02f;
      ++samples;
    }
  }
  EXPECT_GT(colours.size(), 100u);
  EXPECT_LT(clear, samples / 10);

  // The board: the empty middle rows (4 and 5) show both square colours where the camera projects them.
  engine::Camera* cam = engine::Camera::Main(run.Ctx());
  ASSERT_NE(cam, nullptr);
  int lightHits = 0, darkHits = 0, checked = 0;
  float lightSum = 0.0f, darkSum = 0.0f;
  for (int row = 4; row <= 5; ++row) {
    for (int col = 0; col < 10; ++col) {
      const Vec3 s = cam->WorldToScreenPoint(showcase::SquareCenter(row, col));
      if (s.z <= 0.0f || s.x < 0 || s.y < 0 || s.x >= W || s.y >= H) continue;
      ++checked;
      const Color c = At(shot, s);
      const bool dark = row % 2 == col % 2;
      const Color expected = dark ? showcase::DARK_SQUARE : showcase::LIGHT_SQUARE;
      const Color other = dark ? showcase::LIGHT_SQUARE : showcase::DARK_SQUARE;
      if (ChromaDistance(c, expected) < ChromaDistance(c, other)) (dark ? darkHits : lightHits) += 1;
      (dark ? darkSum : lightSum) += Brightness(c);
    }
  }
  ASSERT_GE(checked, 16) << "the board is not in view";
  EXPECT_GE(lightHits + darkHits, checked - 1) << "squares not in their colours";
  EXPECT_GT(lightSum, darkSum * 1.8f);

  // The pieces stand on their squares: a light piece on row 0, a dark one on row 9.
  const Vec3 lightPiece = cam->WorldToScreenPoint(showcase::SquareCenter(2, 4) + Vec3(0, 0.0121f, 0));
  const Vec3 darkPiece = cam->WorldToScreenPoint(showcase::SquareCenter(7, 5) + Vec3(0, 0.0121f, 0));
  EXPECT_LT(ChromaDistance(At(shot, lightPiece), showcase::LIGHT_PIECE), ChromaDistance(At(shot, lightPiece), showcase::DARK_PIECE));
  EXPECT_LT(ChromaDistance(At(shot, darkPiece), showcase::DARK_PIECE), ChromaDistance(At(shot, darkPiece), showcase::LIGHT_PIECE));

#if SOBREMESA_SHOWCASE_UI
  // The panel: each of the three texts puts light pixels inside its box on
  // the dark panel, and the button shows its colour around its label.
  auto box = [&](const char* name) {
    engine::SceneObject* o = run.GetWorld().FindPath(std::string(showcase::PANEL_CANVAS) + "/Panel/" + name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->Find<engine::UiRect>()->ScreenBounds() : engine::UiBox{};
  };
  for (const char* name : {"Latin", "Cyrillic", "Cjk"}) {
    const engine::UiBox b = box(name);
    int light = 0, dark = 0;
    for (int y = static_cast<int>(b.min.y); y < static_cast<int>(b.max.y); ++y) {
      for (int x = static_cast<int>(b.min.x); x < static_cast<int>(b.max.x); ++x) {
        const float v = Brightness(At(shot, Vec3(x, y, 0)));
        light += v > 0.75f;
        dark += v < 0.3f;
      }
    }
    const int area = static_cast<int>(b.Size().x * b.Size().y);
    EXPECT_GT(light, area / 40) << name << ": no text drawn";
    EXPECT_GT(dark, area / 3) << name << ": the panel is not behind it";
  }
  const engine::UiBox button = box("Button");
  const Color corner = At(shot, Vec3(button.min.x + 4, button.min.y + 4, 0));
  EXPECT_LT(ChromaDistance(corner, showcase::BUTTON_COLOR), 0.05f);
  EXPECT_LE(renderer.LastFrameStats().overlayDrawCalls, 3) << "the panel is not batched";

  // The button shows its states: lighter under the pointer, darker pressed.
  const Vec3 inButton(button.min.x + 4, button.min.y + 4, 0);
  const auto frame = run.FrameCount();
  run.Script().At(frame + 1).Pointer(button.Center());
  run.Script().At(frame + 3).MouseDown();
  run.RunFrames(2);
  const float hovered = Brightness(At(renderer.ReadPixels(), inButton));
  run.RunFrames(1);
  const float pressed = Brightness(At(renderer.ReadPixels(), inButton));
  EXPECT_GT(hovered, Brightness(corner) + 0.05f);
  EXPECT_LT(pressed, Brightness(corner) - 0.05f);
#endif

  EXPECT_LE(renderer.LastFrameStats().drawCalls, 30);
  renderer.Shutdown();
}

}  // namespace
