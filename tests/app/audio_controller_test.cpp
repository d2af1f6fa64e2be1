/*
 * Drives the audio controller frame by frame in a headless engine and watches the music player's
 * clip, volume and position. Background tracks change through a fade out and a fade in, while
 * effects get players of their own and either lower the music or stop it until they end. The clips
 * have known lengths, so each test can run to a moment just before or after a sound ends and check
 * the state there.
 */
#include "app/audio_controller.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/game.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/core/world.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace sobremesa::app {
namespace {

// Makes a mono clip of constant samples; its length is what counts for the tests. At 8000 samples
// a second, 0.5 s gives 4000 samples.
engine::ClipPtr Clip(const char* name, float seconds) {
  const int rate = 8000;
  return engine::AudioClip::FromFloat(name, rate, 1, std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.1f))
      .clip;
}

// A root with a music registry and a controller whose music player sits on
// its own object, at 60 frames a second.
struct AudioControllerTest : ::testing::Test {
  engine::HeadlessRunner run;
  AudioController* audio = nullptr;
  engine::AudioPlayer* music = nullptr;

  void SetUp() override {
    engine::World& world = run.GetWorld();
    // The construction scope stays open to the end of SetUp, so the registry and the controller
    // reference are filled in while it still holds.
    engine::World::Construction building(world);
    engine::SceneObject& rootObject = world.Create("Game");
    Loaders& loaders = rootObject.Add<Loaders>();
    loaders.musicLoader = std::make_shared<MusicLoader>(std::vector<MusicEntry>{
        {"Mu_000", Clip("menu", 30.0f)}, {"Mu_001", Clip("match", 30.0f)}, {"Mu_008", Clip("drop", 0.5f)},
        {"Mu_009", Clip("knock", 1.0f)}, {"Mu_012", Clip("jingle", 2.0f)}});
    engine::SceneObject& audioObject = world.Create("Audio");
    music = &audioObject.Add<engine::AudioPlayer>();
    audio = &audioObject.Add<AudioController>();
    Game& game = rootObject.Add<Game>();
    game.audioController = engine::Ref<AudioController>(*audio);
    // No translation table: the root then goes straight on to the menu scene.
  }
  engine::PlaybackLog& Played() { return run.Ctx().GetService<engine::AudioMixer>().Playback(); }
  // Seconds until `done` holds, at most `limit`.
  double SecondsUntil(const std::function<bool()>& done, double limit) {
    // Measured on the engine's clock, not in real time. `limit` becomes a frame count, 10 s being
    // 600 frames. The result of RunUntil is ignored: on a timeout about `limit` seconds come back,
    // which fails the range checked by the caller.
    const double start = run.Ctx().GetClock().Time();
    run.RunUntil(done, static_cast<int>(limit * 60.0));
    return run.Ctx().GetClock().Time() - start;
  }
};

TEST_F(AudioControllerTest, TrackChangeFadesOutAboutThreeSecondsThenInAboutThree) {
  audio->SetMaxVolume(0.8f);
  audio->PlayBackGroundSound("Mu_000");  // nothing playing: switches at once
  run.Step();
  ASSERT_TRUE(music->IsPlaying());
  EXPECT_EQ(music->Clip()->Name(), "menu");
  EXPECT_TRUE(music->Looping());
  EXPECT_FLOAT_EQ(music->Volume(), 0.8f);

  audio->PlayBackGroundSound("Mu_001");
  const double fadeOut = SecondsUntil([&] { return music->Clip()->Name() == "match"; }, 10.0);
  EXPECT_NEAR(fadeOut, 3.0, 0.3);
  // The bound is 0.8 * 0.15 = 0.12, while a tenth of the full volume is 0.08; the gap leaves room
  // for the one step.
  EXPECT_LT(music->Volume(), 0.8f * 0.15f);  // switched near a tenth, one fade-in step taken
  // An exact comparison on purpose: the fade has to land on the maximum itself, or the wait runs
  // to its limit.
  const double fadeIn = SecondsUntil([&] { return music->Volume() == 0.8f; }, 10.0);
  EXPECT_NEAR(fadeIn, 2.9, 0.3);
}

TEST_F(AudioControllerTest, SameTrackIsNotRestartedAndALoweredVolumeRisesBack) {
  audio->PlayBackGroundSound("Mu_000");
  run.RunSeconds(2.0);
  const double position = music->Position();
  // Set on the player directly, behind the controller's back. Asking for the same track again must
  // then raise the volume without a new start.
  music->SetVolume(0.25f);
  audio->PlayBackGroundSound("Mu_000");
  run.RunSeconds(4.0);
  EXPECT_FLOAT_EQ(music->Volume(), 1.0f);
  EXPECT_GT(music->Position(), position);  // never rewound
  EXPECT_EQ(Played().Find(engine::PlaybackKind::Started, "menu").size(), 1u);
}

TEST_F(AudioControllerTest, NewTrackWhileTheMusicIsStoppedSwitchesAtOnceAndFadesInFromTheCurrentVolume) {
  music->SetVolume(0.2f);
  audio->PlayBackGroundSound("Mu_001");
  // No frame has run since the call, so the switch has to happen inside PlayBackGroundSound. The
  // volume is still near the 0.2 it was set to, not at zero or at the maximum.
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_LT(music->Volume(), 0.25f);
  const double fadeIn = SecondsUntil([&] { return music->Volume() == 1.0f; }, 10.0);
  EXPECT_GT(fadeIn, 2.0);
  EXPECT_LT(fadeIn, 3.5);
}

TEST_F(AudioControllerTest, SoundsLowerTheMusicUntilTheLastOverlappingOneEnds) {
  audio->PlayBackGroundSound("Mu_000");
  run.Step();
  audio->PlayEffect("Mu_008", true, false);  // 0.5 s
  EXPECT_FLOAT_EQ(music->Volume(), 0.25f);
  run.RunSeconds(0.2);
  audio->PlayEffect("Mu_009", true, false);  // 1 s, starts while lowered: not lowered again
  EXPECT_FLOAT_EQ(music->Volume(), 0.25f);
  EXPECT_EQ(audio->effects.size(), 2u);
  // Counted from the first effect, the drop ends at 0.5 s and the knock, begun at 0.2 s, at 1.2 s.
  // The checks fall at 0.8 s and 1.4 s, on either side of the knock's end.
  run.RunSeconds(0.6);  // the drop has ended, the knock plays on
  EXPECT_EQ(audio->effects.size(), 1u);
  EXPECT_FLOAT_EQ(music->Volume(), 0.25f);
  run.RunSeconds(0.6);
  EXPECT_TRUE(audio->effects.empty());
  EXPECT_FLOAT_EQ(music->Volume(), 1.0f);
  EXPECT_EQ(run.GetWorld().FindObject("sound Mu_009"), nullptr);  // the sound player is gone

  // The effect itself plays at full volume; only the music is lowered.
  const engine::PlaybackEntry* knock = Played().Last(engine::PlaybackKind::Started, "knock");
  ASSERT_NE(knock, nullptr);
  EXPECT_FLOAT_EQ(knock->volume, 1.0f);
}

TEST_F(AudioControllerTest, ReleasingEPlaysTheJingleExclusivelyAndTheMusicRestartsAfterIt) {
  audio->PlayBackGroundSound("Mu_000");
  run.RunSeconds(1.0);
  run.Script().At(run.FrameCount() + 1).Tap(engine::Key::E);
  run.RunFrames(2);  // down, then up: the jingle starts on the release
  EXPECT_FALSE(music->IsPlaying());
  ASSERT_EQ(audio->effects.size(), 1u);
  EXPECT_EQ(audio->effects[0]->Clip()->Name(), "jingle");
  // The jingle lasts 2 s, so the music has been back for about 0.2 s. Had it resumed where it
  // stopped, its position would be about 1 s and the last check would fail.
  run.RunSeconds(2.2);
  EXPECT_TRUE(audio->effects.empty());
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_LT(music->Position(), 0.5);  // from the beginning of its clip
}

TEST_F(AudioControllerTest, UnknownIdsPlayNothingAndTheirPlayerIsRemoved) {
  audio->PlayBackGroundSound("Mu_000");
  run.Step();
  audio->PlayEffect("Mu_777", true, false);
  // The entry exists until the next frame even though no clip was found; the step then removes it
  // and the music is at full volume.
  EXPECT_EQ(audio->effects.size(), 1u);
  run.Step();
  EXPECT_TRUE(audio->effects.empty());
  EXPECT_FLOAT_EQ(music->Volume(), 1.0f);
  EXPECT_TRUE(run.Logged().Contains("Mu_777"));
}

TEST_F(AudioControllerTest, RootHandsTheStoredVolumeToTheController) {
  EXPECT_FLOAT_EQ(audio->maxVolume, 1.0f);
  EXPECT_FLOAT_EQ(audio->GetVolume(), 1.0f);
  // Takes effect on the player at once, without a frame and with no music playing.
  audio->SetMaxVolume(0.35f);
  EXPECT_FLOAT_EQ(music->Volume(), 0.35f);
}

}  // namespace
}  // namespace sobremesa::app
