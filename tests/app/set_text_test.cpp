/*
 * Checks that the volume slider, its percentage label, the audio controller and the stored setting
 * agree. Activating the row copies the music's current volume to the slider and the label; moving
 * the slider sends the new value to the controller and the settings. The first path can trigger
 * the second, because placing the slider is itself a change when its value differs.
 */
#include "app/set_text.hpp"

#include <gtest/gtest.h>

#include "app/audio_controller.hpp"
#include "app/game.hpp"
#include "engine/core/settings_store.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace sobremesa::app {
namespace {

// The options panel's volume row: a 0 ... 20 whole-number slider and its label.
struct SetTextTest : ::testing::Test {
  engine::HeadlessRunner run;
  AudioController* audio = nullptr;
  engine::AudioPlayer* music = nullptr;
  engine::UiSlider* slider = nullptr;
  engine::UiText* label = nullptr;
  engine::SceneObject* row = nullptr;

  void SetUp() override {
    engine::World& world = run.GetWorld();
    engine::World::Construction building(world);
    engine::SceneObject& rootObject = world.Create("Game");
    rootObject.Add<Loaders>();
    engine::SceneObject& audioObject = world.Create("Audio");
    music = &audioObject.Add<engine::AudioPlayer>();
    audio = &audioObject.Add<AudioController>();
    rootObject.Add<Game>().audioController = engine::Ref<AudioController>(*audio);

    row = &world.Create("Volume");
    engine::SceneObject& sliderObject = world.Create("Slider", row);
    slider = &sliderObject.Add<engine::UiSlider>();
    slider->SetRange(0.0f, VOLUME_SLIDER_STEPS);
    slider->SetWholeNumbers(true);
    engine::SceneObject& labelObject = world.Create("Label", row);
    label = &labelObject.Add<engine::UiText>();
    // SetText sits on the label and reaches the slider by reference.
    labelObject.Add<SetText>().slider = engine::Ref<engine::UiSlider>(*slider);
    // Closed at first, so that a test's SetActive(true) counts as opening the panel.
    row->SetActive(false);  // the options panel is closed
  }
};

TEST_F(SetTextTest, OpeningShowsTheVolumeAndMovingTheSliderStoresIt) {
  row->SetActive(true);
  EXPECT_EQ(label->text, "100%");
  EXPECT_FLOAT_EQ(slider->Value(), 20.0f);
  // The slider stood at 0, so moving it to 20 reported a change: full volume is stored.
  EXPECT_FLOAT_EQ(run.Ctx().GetSettings().GetFloat(VOLUME_KEY), 1.0f);
  row->SetActive(false);
  // With the key removed, any write during the second opening would show.
  run.Ctx().GetSettings().Remove(VOLUME_KEY);
  row->SetActive(true);  // the slider already stands there: no event, nothing stored
  EXPECT_FALSE(run.Ctx().GetSettings().Has(VOLUME_KEY));

  // Step 7 of 20 is 7 / 20 = 0.35, or 35%; each step is worth 5%.
  slider->SetValue(7.0f);
  EXPECT_EQ(label->text, "35%");
  EXPECT_FLOAT_EQ(music->Volume(), 0.35f);
  EXPECT_FLOAT_EQ(audio->maxVolume, 0.35f);
  EXPECT_FLOAT_EQ(run.Ctx().GetSettings().GetFloat(VOLUME_KEY), 0.35f);
}

TEST_F(SetTextTest, OpeningWhileTheMusicIsLoweredMakesTheLowerVolumeTheChosenOne) {
  music->SetVolume(0.25f);  // lowered for a sound
  // The row reads the player's present volume, not the controller's maximum: 0.25 * 20 = 5. The
  // slider moves from 0 to 5, and that change makes 0.25 the new maximum and stores it.
  row->SetActive(true);
  EXPECT_EQ(label->text, "25%");
  EXPECT_FLOAT_EQ(slider->Value(), 5.0f);
  EXPECT_FLOAT_EQ(audio->maxVolume, 0.25f);
  EXPECT_FLOAT_EQ(run.Ctx().GetSettings().GetFloat(VOLUME_KEY), 0.25f);
}

}  // namespace
}  // namespace sobremesa::app
