// The showcase without a window: the panel's button counts clicks and plays
// its sound, the slider sets the camera's speed, and the pointer highlights.

#include <gtest/gtest.h>

#include "engine/audio/audio_player.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui_button.hpp"
#include "engine/ui/ui_rect.hpp"
#include "engine/ui/ui_slider.hpp"
#include "engine/ui/ui_text.hpp"
#include "scenes/showcase.hpp"

namespace {

using engine::Vec2;
namespace showcase = sobremesa::scenes::showcase;

// gtest makes a new fixture for each test, with its own runner and scene, so clicks and speeds
// from one test don't reach the next.
class ShowcaseSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_.Ctx().SetScreenSize(Vec2(1280, 720));
    run_.Ctx().GetScenes().Register(1, "showcase", [](engine::Context& c) { sobremesa::scenes::BuildShowcase(c); });
    run_.Ctx().GetScenes().Load(1);
    run_.Step();
  }
  // The path is relative to the panel. An empty one leaves the panel's own path with a trailing
  // slash, which is how the button test reaches the object that holds the AudioPlayer.
  engine::SceneObject& Find(const char* path) {
    engine::SceneObject* o = run_.GetWorld().FindPath(std::string(showcase::PANEL_CANVAS) + "/Panel/" + path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  Vec2 Center(engine::SceneObject& o) { return o.Find<engine::UiRect>()->ScreenBounds().Center(); }

  engine::HeadlessRunner run_;
};

TEST_F(ShowcaseSceneTest, ButtonCountsClicksWithASoundAndHighlightsUnderThePointer) {
  auto& button = Find("Button");
  auto* player = Find("").Find<engine::AudioPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_FALSE(player->IsPlaying());
  // Scripted input goes by absolute frame number, so each event is given as an offset from the
  // current count.
  const auto now = run_.FrameCount();
  run_.Script().At(now + 1).Pointer(Center(button));
  run_.Script().At(now + 3).Click(Center(button));
  run_.Script().At(now + 6).Click(Center(button));
  // Two frames take in the pointer's move at now + 1 but not the click at now + 3, so the
  // highlight is seen before the first press.
  run_.RunFrames(2);
  EXPECT_EQ(button.Find<engine::UiButton>()->VisualState(), engine::UiVisualState::Highlighted);
  // 2 + 7 = 9 frames in all, which passes the second click at now + 6.
  run_.RunFrames(7);
  EXPECT_EQ(Find("Clicks").Find<engine::UiText>()->text, "Clics: 2");
  EXPECT_TRUE(player->IsPlaying());
}

TEST_F(ShowcaseSceneTest, SliderSetsTheCameraSpeed) {
  auto& slider = Find("Slider");
  const engine::UiBox box = slider.Find<engine::UiRect>()->ScreenBounds();
  const auto now = run_.FrameCount();
  // Four fifths along the bar: 24 of 0 ... 30 degrees per second.
  run_.Script().At(now + 1).Click(Vec2(box.min.x + box.Size().x * 0.8f, box.Center().y));
  run_.RunFrames(3);
  EXPECT_NEAR(slider.Find<engine::UiSlider>()->Value(), 24.0f, 0.2f);
  EXPECT_EQ(Find("Speed").Find<engine::UiText>()->text, "Giro: 24 °/s");

  // The camera circles at that speed: its heading turns 24 degrees in a second.
  engine::Camera* cam = engine::Camera::Main(run_.Ctx());
  ASSERT_NE(cam, nullptr);
  const engine::Vec3 a = cam->Object().Position();
  run_.RunSeconds(1.0);
  const engine::Vec3 b = cam->Object().Position();
  // Dropping y leaves the direction from the vertical axis through the origin, and the dot product
  // of the two unit vectors is the cosine of the angle between them. acos has no sign, so this
  // checks how far the camera turned, not which way.
  const float turned = glm::degrees(std::acos(glm::dot(glm::normalize(engine::Vec2(a.x, a.z)), glm::normalize(engine::Vec2(b.x, b.z)))));
  EXPECT_NEAR(turned, 24.0f, 0.8f);
}

TEST_F(ShowcaseSceneTest, HoldsTheBoardAndItsPieces) {
  int squares = 0, pieces = 0;
  engine::SceneObject* board = run_.GetWorld().FindObject("Board");
  ASSERT_NE(board, nullptr);
  for (std::size_t i = 0; i < board->ChildCount(); ++i) {
    // A comparison adds 1 or 0. Just the board's direct children are counted, so squares and
    // pieces must hang from the board itself.
    squares += board->Child(i).Name() == "Square";
    pieces += board->Child(i).Name() == "Piece";
  }
  EXPECT_EQ(squares, 100);
  EXPECT_EQ(pieces, 40);
  EXPECT_NE(engine::Camera::Main(run_.Ctx()), nullptr);
}

}  // namespace
