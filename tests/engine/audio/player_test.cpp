/*
 * Checks an audio player over time: starting, pausing, looping, ending, clamping its settings and
 * leaving the mixer. Players sit on objects of a headless world with a fixed frame time, so a step
 * moves the clock by a known amount and the mixer's pass advances playing clips with it. Results
 * are read from two sides: the player's own state and position, and the mixer's playback log,
 * whose entries carry clock time, frame number, clip and object. Calls made between steps take the
 * clock time of the last frame, so a clip's progress is counted from there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/core/prefab.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

ClipPtr Constant(const char* name, int rate, double seconds, float value = 0.5f) {
  // Rounded, not cut: a product such as 0.11 × 44100 may land just below 4851 and would lose a
  // sample.
  const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
  return AudioClip::FromFloat(name, rate, 1, std::vector<float>(frames, value)).clip;
}

struct Fixture {
  HeadlessRunner run;
  AudioMixer& mixer = run.Ctx().GetService<AudioMixer>();
  explicit Fixture(float frameTime = 1.0f / 60.0f) { run.SetFrameTime(frameTime); }
  // Leaves the player stopped, so a case can set pitch, looping or position before it starts.
  AudioPlayer& Player(const char* name, ClipPtr clip) {
    AudioPlayer& p = run.GetWorld().Create(name).Add<AudioPlayer>();
    p.SetClip(std::move(clip));
    return p;
  }
  double Now() { return run.Ctx().GetClock().Time(); }
};

// The length is in seconds at pitch 1; the time a case really plays is length over pitch.
struct EndCase {
  const char* name;
  int clipRate;
  double length;
  float pitch;
  float frameTime;
};

class PlayerEndTest : public ::testing::TestWithParam<EndCase> {};

// A clip that does not loop ends in the first frame whose clock reaches its
// start plus its length (over the pitch), and reads as playing until then.
TEST_P(PlayerEndTest, EndsAfterItsLength) {
  const EndCase& c = GetParam();
  Fixture f(c.frameTime);
  // Moves the clock off zero, so an end reckoned from the clock's origin instead of the start
  // would show.
  f.run.RunFrames(3);
  AudioPlayer& p = f.Player("speaker", Constant("tone", c.clipRate, c.length));
  p.SetPitch(c.pitch);
  p.Play();
  const double start = f.Now();
  const double duration = c.length / static_cast<double>(c.pitch);
  int frames = 0;
  // The cap keeps a player that fails to end from hanging the run.
  while (p.IsPlaying() && frames < 100000) {
    f.run.Step();
    ++frames;
    if (p.IsPlaying()) {
      EXPECT_LT(f.Now() - start, duration + 1e-6) << "still playing past the end, frame " << frames;
    }
  }
  const double ended = f.Now() - start;
  EXPECT_GE(ended, duration - 1e-6);
  // The end falls less than one frame after the duration. For 0.11 s at 1/60 s, six frames give
  // 0.1 and the seventh 0.1167, so it ends in the seventh; the small margins absorb rounding of
  // the clock.
  EXPECT_LT(ended, duration + static_cast<double>(c.frameTime) - 1e-6);
  const PlaybackEntry* e = f.mixer.Playback().Last(PlaybackKind::Ended, "tone");
  ASSERT_NE(e, nullptr);
  EXPECT_DOUBLE_EQ(e->time, f.Now());
  EXPECT_EQ(e->object, "speaker");
  EXPECT_DOUBLE_EQ(p.Position(), 0.0) << "an ended player is rewound";
}

// double_speed and half_speed both last 0.5 s, as 1.0 / 2 and 0.25 / 0.5. The names become part of
// the test names, which allow just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PlayerEndTest,
                         ::testing::Values(EndCase{"exact_frames", 48000, 0.5, 1.0f, 1.0f / 60.0f},
                                           EndCase{"between_frames", 44100, 0.11, 1.0f, 1.0f / 60.0f},
                                           EndCase{"low_rate", 22050, 0.3, 1.0f, 1.0f / 30.0f},
                                           EndCase{"double_speed", 22050, 1.0, 2.0f, 1.0f / 60.0f},
                                           EndCase{"half_speed", 16000, 0.25, 0.5f, 0.02f},
                                           EndCase{"shorter_than_a_frame", 48000, 0.004, 1.0f, 1.0f / 60.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PlayerTest, LoopingWrapsAndNeverEnds) {
  Fixture f(0.02f);
  AudioPlayer& p = f.Player("music", Constant("track", 48000, 0.5));
  p.SetLooping(true);
  p.Play();             // before the first frame, at clock time 0: the first frame's pass advances it
  f.run.RunFrames(86);  // 1.72 s
  EXPECT_TRUE(p.IsPlaying());
  // 1.72 s is three whole rounds of 0.5 s plus 0.22 s.
  EXPECT_NEAR(p.Position(), std::fmod(86 * 0.02, 0.5), 1e-4);
  // Wrapping round must not be logged as an end.
  EXPECT_TRUE(f.mixer.Playback().Find(PlaybackKind::Ended).empty());
}

TEST(PlayerTest, VolumeAndPitchAreClamped) {
  Fixture f;
  AudioPlayer& p = f.Player("p", Constant("c", 48000, 0.1));
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::pair<float, float>> volumes = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.35f, 0.35f}, {1.0f, 1.0f},
                                                        {1.01f, 1.0f}, {inf, 1.0f},  {-inf, 0.0f},   {nan, 0.0f}};
  // The player's volume and the master volume follow one rule. NaN needs its own answer, since it
  // compares false with both bounds; here it becomes silence.
  for (auto [in, out] : volumes) {
    p.SetVolume(in);
    EXPECT_EQ(p.Volume(), out) << "volume " << in;
    f.mixer.SetMasterVolume(in);
    EXPECT_EQ(f.mixer.MasterVolume(), out) << "master " << in;
  }
  const std::vector<std::pair<float, float>> pitches = {{0.0f, AudioPlayer::MIN_PITCH},
                                                        {-2.0f, AudioPlayer::MIN_PITCH},
                                                        {1.5f, 1.5f},
                                                        {100.0f, AudioPlayer::MAX_PITCH},
                                                        {nan, 1.0f}};
  // NaN falls back to normal speed here, not to a bound, and zero or negative pitch is raised to
  // the minimum, so length over pitch stays finite.
  for (auto [in, out] : pitches) {
    p.SetPitch(in);
    EXPECT_EQ(p.Pitch(), out) << "pitch " << in;
  }
}

TEST(PlayerTest, LogRecordsStartStopPauseAndResume) {
  Fixture f;
  // Gives the first log entry a frame number and time other than zero.
  f.run.RunFrames(10);
  f.mixer.SetMasterVolume(0.8f);
  AudioPlayer& p = f.Player("Ficha", Constant("Mu_008", 48000, 2.0));
  // Logged apart from the master volume: the entry reads 0.25 and 0.8, not their product 0.2.
  p.SetVolume(0.25f);
  p.Play();
  const double started = f.Now();
  f.run.RunFrames(30);
  p.Pause();
  const double pausedAt = p.Position();
  f.run.RunFrames(20);
  EXPECT_DOUBLE_EQ(p.Position(), pausedAt) << "a paused player holds its place";
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_TRUE(p.IsPaused());
  p.Resume();
  f.run.RunFrames(5);
  p.Stop();
  p.Stop();  // stopping a stopped player writes nothing

  const auto& entries = f.mixer.Playback().Entries();
  ASSERT_EQ(entries.size(), 4u);
  const std::vector<PlaybackKind> kinds = {PlaybackKind::Started, PlaybackKind::Paused, PlaybackKind::Resumed,
                                           PlaybackKind::Stopped};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(entries[i].kind, kinds[i]) << i;
    EXPECT_EQ(entries[i].clip, "Mu_008");
    EXPECT_EQ(entries[i].object, "Ficha");
  }
  EXPECT_DOUBLE_EQ(entries[0].time, started);
  EXPECT_EQ(entries[0].frame, 10u);
  EXPECT_FLOAT_EQ(entries[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(entries[0].masterVolume, 0.8f);
  EXPECT_FALSE(entries[0].loop);
  EXPECT_NEAR(entries[1].position, 30.0 / 60.0, 1e-6);
  // 30 frames before the pause and 5 after it; counting the 20 paused ones would give 55 / 60.
  EXPECT_NEAR(entries[3].position, 35.0 / 60.0, 1e-6) << "held while paused, and the resuming frame holds too";
  EXPECT_DOUBLE_EQ(p.Position(), 0.0) << "stopping rewinds";
}

TEST(PlayerTest, LogKeepsTheLatestEntriesOfALongRun) {
  Fixture f;
  AudioPlayer& p = f.Player("p", Constant("c", 48000, 1.0));
  // With an even LIMIT this writes LIMIT + 20 entries, so the oldest 20, ten whole pairs, are
  // dropped.
  const std::size_t starts = PlaybackLog::LIMIT / 2 + 10;  // each start is followed by a stop
  for (std::size_t i = 0; i < starts; ++i) {
    // A different volume for each start, so the last entry can be told from the others.
    p.SetVolume(static_cast<float>(i) / static_cast<float>(starts));
    p.Play();
    p.Stop();
  }
  const PlaybackLog& log = f.mixer.Playback();
  EXPECT_EQ(log.Entries().size(), PlaybackLog::LIMIT);
  EXPECT_EQ(log.Dropped(), 2 * starts - PlaybackLog::LIMIT);
  EXPECT_EQ(log.Entries().front().kind, PlaybackKind::Started) << "whole start/stop pairs were dropped";
  EXPECT_FLOAT_EQ(log.Last(PlaybackKind::Started)->volume, static_cast<float>(starts - 1) / static_cast<float>(starts));
  EXPECT_EQ(log.Find(PlaybackKind::Stopped, "c").size(), PlaybackLog::LIMIT / 2);
  EXPECT_TRUE(log.Find(PlaybackKind::Stopped, "other").empty());
}

TEST(PlayerTest, PositionIsSettableAndPlayStartsThereWhenStopped) {
  Fixture f(0.05f);
  f.run.Step();
  AudioPlayer& p = f.Player("p", Constant("c", 48000, 1.0));
  p.SetPosition(0.75);
  EXPECT_DOUBLE_EQ(p.Position(), 0.75);
  p.Play();
  // The log takes the position the player started from, not 0.
  EXPECT_DOUBLE_EQ(f.mixer.Playback().Last(PlaybackKind::Started)->position, 0.75);
  f.run.RunFrames(4);  // 0.2 s (the starting frame holds)
  EXPECT_NEAR(p.Position(), 0.95, 1e-6);
  f.run.RunFrames(1);
  // The fifth frame brings it to 0.75 + 0.25 = 1.0, the clip's full length, which counts as the
  // end.
  EXPECT_FALSE(p.IsPlaying()) << "0.25 s after starting at 0.75 of a 1 s clip";

  // The ended player was rewound, so this starts from 0 and not from the earlier 0.75.
  p.Play();
  f.run.RunFrames(3);
  p.Play();  // again while playing: from the start
  EXPECT_DOUBLE_EQ(p.Position(), 0.0);
  p.SetPosition(5.0);
  EXPECT_DOUBLE_EQ(p.Position(), 1.0) << "clamped to the length";
  p.SetPosition(std::numeric_limits<double>::quiet_NaN());
  EXPECT_DOUBLE_EQ(p.Position(), 0.0);
  // Setting the position to the end does not stop the player by itself; the next pass does.
  p.SetPosition(1.0);  // the very end while playing: ends in the next pass
  f.run.Step();
  EXPECT_FALSE(p.IsPlaying());
}

TEST(PlayerTest, NothingPlaysWithoutAClipOrWhenInactive) {
  Fixture f;
  AudioPlayer& none = f.Player("empty", nullptr);
  none.Play();
  EXPECT_FALSE(none.IsPlaying());
  EXPECT_TRUE(f.run.Logged().Contains("has no clip"));

  SceneObject& hidden = f.run.GetWorld().Create("hidden");
  AudioPlayer& p = hidden.Add<AudioPlayer>();
  p.SetClip(Constant("c", 48000, 1.0));
  // Deactivated before Play: the call is refused with a message instead of waiting for the object
  // to come back.
  hidden.SetActive(false);
  p.Play();
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_TRUE(f.run.Logged().Contains("not enabled and active"));
  // Refused starts leave no entry in the log.
  EXPECT_TRUE(f.mixer.Playback().Entries().empty());
}

TEST(PlayerTest, DisablingDestroyingOrChangingTheClipStops) {
  Fixture f;
  AudioPlayer& a = f.Player("a", Constant("one", 48000, 5.0));
  AudioPlayer& b = f.Player("b", Constant("two", 48000, 5.0));
  SceneObject& cObject = f.run.GetWorld().Create("c");
  AudioPlayer& c = cObject.Add<AudioPlayer>();
  c.SetClip(Constant("three", 48000, 5.0));
  a.Play();
  b.Play();
  c.Play();
  EXPECT_EQ(f.mixer.PlayingCount(), 3u);
  a.SetEnabled(false);
  // Changing the clip stops the player, and the entry checked below names the old clip "two", not
  // "four".
  b.SetClip(Constant("four", 48000, 5.0));
  f.run.GetWorld().Destroy(cObject);
  f.run.Step();
  EXPECT_FALSE(a.IsPlaying());
  EXPECT_FALSE(b.IsPlaying());
  // Disabling or stopping leaves a player registered; of the three, just the destroyed one is
  // gone.
  EXPECT_EQ(f.mixer.PlayerCount(), 2u) << "a destroyed player leaves the mixer";
  const auto stopped = f.mixer.Playback().Find(PlaybackKind::Stopped);
  // One entry for each way of stopping, in the order of the three calls above.
  ASSERT_EQ(stopped.size(), 3u);
  EXPECT_EQ(stopped[0].clip, "one");
  EXPECT_EQ(stopped[1].clip, "two");
  EXPECT_EQ(stopped[2].clip, "three");
}

// A prefab wires the clip and the flag before the tree goes live.
const Prefab JINGLE_BOX{"box", [](SceneObject& root) {
                          AudioPlayer& p = root.Add<AudioPlayer>();
                          // 480 samples at 48000 last 10 ms, less than one frame of the fixture's
                          // 1/60 s.
                          p.SetClip(AudioClip::FromFloat("jingle", 48000, 1, std::vector<float>(480, 0.1f)).clip);
                          p.playOnStart = true;
                        }};

TEST(PlayerTest, PlayOnStartPlaysWhenEnabledAndAgainAfterReenabling) {
  Fixture f;
  f.run.RunFrames(2);
  SceneObject& o = f.run.GetWorld().Spawn(JINGLE_BOX);
  AudioPlayer* p = o.Find<AudioPlayer>();
  ASSERT_NE(p, nullptr);
  // Playing as soon as Spawn returns, with no step between; the log therefore shows frame 2, the
  // last one run.
  EXPECT_TRUE(p->IsPlaying());
  ASSERT_EQ(f.mixer.Playback().Find(PlaybackKind::Started, "jingle").size(), 1u);
  EXPECT_EQ(f.mixer.Playback().Entries()[0].frame, 2u);
  f.run.RunFrames(3);
  EXPECT_FALSE(p->IsPlaying()) << "10 ms clip";
  o.SetActive(false);
  // Each activation counts as a new start for the flag, even after the clip has ended by itself.
  o.SetActive(true);
  EXPECT_TRUE(p->IsPlaying());
  EXPECT_EQ(f.mixer.Playback().Find(PlaybackKind::Started, "jingle").size(), 2u);
}

}  // namespace
}  // namespace engine
