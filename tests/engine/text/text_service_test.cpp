/*
 * Runs the text service inside a headless engine and checks where its fonts come from: the "fonts"
 * folder of the assets first, the system for what that lacks. It also checks that the service's
 * own layout and measuring calls agree with each other.
 */
#include "engine/text/text_service.hpp"

#include <gtest/gtest.h>

#include "engine/platform/headless/headless_runner.hpp"

namespace engine::text {
namespace {

// The library lives only for this call, so the path is returned by value. It is empty when no font
// has the character.
std::filesystem::path SystemFontFor(char32_t c) {
  Log log;
  log.SetStderr(false);
  FontLibrary fonts(log);
  auto face = fonts.FaceFor(c);
  return face ? face->path : std::filesystem::path();
}

TEST(TextService, ShippedFontsComeFirstAndTheSystemFillsIn) {
  TemporaryFolder assets("sobremesa-assets");
  std::filesystem::create_directories(assets.Path() / "fonts");
  const auto latin = SystemFontFor(U'A');
  ASSERT_FALSE(latin.empty());
  // A system font is copied in as the shipped one. It must be there before the service is first
  // asked for, which is when its fonts are looked up.
  std::filesystem::copy_file(latin, assets.Path() / "fonts" / "shipped.ttf");

  HeadlessOptions options;
  options.assetFolder = assets.Path();
  HeadlessRunner run(options);
  TextService& text = run.Ctx().GetService<TextService>();
  EXPECT_EQ(&run.Ctx().GetService<TextService>(), &text);
  EXPECT_EQ(text.Fonts().FaceFor(U'ğ')->path, assets.Path() / "fonts" / "shipped.ttf");
  auto cjk = text.Fonts().FaceFor(U'漢');
  ASSERT_TRUE(cjk);
  // This needs a system font whose family name contains "CJK".
  EXPECT_NE(cjk->family.find("CJK"), std::string::npos);

  TextStyle style;
  style.size = 18.0f;
  const TextLayout layout = text.Layout("Hola 漢字", style);
  // Four letters and two Chinese characters; the space has no quad.
  EXPECT_EQ(layout.quads.size(), 6u);
  EXPECT_EQ(text.Measure("Hola 漢字", style), layout.size);
  EXPECT_EQ(text.Measurer()("Hola 漢字", 18.0f, 0.0f), layout.size);
  EXPECT_EQ(run.Logged().Count(LogLevel::Error), 0u);
}

TEST(TextService, WorksWithoutAShippedFontFolder) {
  TemporaryFolder assets("sobremesa-assets");
  HeadlessOptions options;
  options.assetFolder = assets.Path();
  HeadlessRunner run(options);
  EXPECT_TRUE(TextService::DefaultOptions(run.Ctx()).sources.folders.empty());
  TextService& text = run.Ctx().GetService<TextService>();
  EXPECT_TRUE(text.Fonts().HasFonts());
  // An absent folder is left out of the options, so the log has no complaint about it.
  EXPECT_FALSE(run.Logged().Contains("font folder"));
}

}  // namespace
}  // namespace engine::text
