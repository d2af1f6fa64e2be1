/*
 * Renders audio through the mixer without sound hardware and compares the samples with values
 * worked out by hand. Clips are built from sample arrays and given to players on scene objects,
 * and the mixer sums those players into interleaved stereo. Some cases call Render for an exact
 * number of frames; others step the headless runner, so that the frame pass mixes that frame's
 * time, and read the result from the capture or the device ring. Many clips hold one constant
 * value, so a wrong gain, gap or offset shows directly in the samples. Until a device is
 * connected, the expected figures rest on 48000 output frames a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_player.hpp"
#include "engine/core/scene_object.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

ClipPtr MonoClip(const char* name, int rate, std::vector<float> samples) {
  ClipResult r = AudioClip::FromFloat(name, rate, 1, std::move(samples));
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(r.Ok()) << r.error;
  return r.clip;
}

struct MixFixture {
  HeadlessRunner run;
  // Initialised from run, so it must stay declared after it.
  AudioMixer& mixer = run.Ctx().GetService<AudioMixer>();
  AudioPlayer& Playing(const char* name, ClipPtr clip, float volume = 1.0f, bool loop = false) {
    AudioPlayer& p = run.GetWorld().Create(name).Add<AudioPlayer>();
    p.SetClip(std::move(clip));
    // Set before Play, so the player starts at this volume instead of gliding to it.
    p.SetVolume(volume);
    p.SetLooping(loop);
    p.Play();
    return p;
  }
  std::vector<float> Render(int frames) {
    // Two floats per frame, filled with a value no mix gives, so samples left unwritten stand out.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, -9.0f);
    mixer.Render(out.data(), frames);
    return out;
  }
};

TEST(AudioClipTest, RefusesShapesItCannotPlay) {
  struct Case {
    int rate, channels;
    std::size_t samples;
    const char* expected;
  };
  const std::vector<Case> cases = {{0, 1, 4, "sample rate 0"},        {500000, 1, 4, "sample rate 500000"},
                                   {48000, 0, 4, "0 channels"},       {48000, 3, 6, "3 channels"},
                                   {48000, 2, 3, "not whole frames"}, {48000, 1, 0, "no samples"}};
  for (const Case& c : cases) {
    ClipResult r = AudioClip::FromFloat("x", c.rate, c.channels, std::vector<float>(c.samples, 0.0f));
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
    // The same shapes must be refused on the int16 path too.
    EXPECT_FALSE(AudioClip::FromInt16("x", c.rate, c.channels, std::vector<std::int16_t>(c.samples, 0)).Ok());
  }
}

TEST(MixerTest, SumsPlayersAndAppliesVolumes) {
  MixFixture f;
  f.Playing("a", MonoClip("a", 48000, std::vector<float>(1000, 0.25f)));
  AudioPlayer& b = f.Playing("b", MonoClip("b", 48000, std::vector<float>(1000, 0.5f)), 0.5f);
  auto out = f.Render(10);
  for (float v : out) EXPECT_FLOAT_EQ(v, 0.5f) << "0.25 + 0.5 × 0.5 on both channels";

  // Stereo clips keep their channels; int16 clips read as their float values.
  std::vector<std::int16_t> pairs;
  // Over 32768 these read as 0.25 on the left and -0.5 on the right.
  for (int i = 0; i < 1000; ++i) pairs.insert(pairs.end(), {8192, -16384});
  ClipResult stereo = AudioClip::FromInt16("s", 48000, 2, pairs);
  ASSERT_TRUE(stereo.Ok());
  b.Stop();
  f.Playing("s", stereo.clip);
  f.mixer.SetMasterVolume(0.5f);
  out = f.Render(2);
  // The master volume glides from 1 to 0.5 over GAIN_GLIDE_SECONDS: look once it is there.
  out = f.Render(static_cast<int>(AudioMixer::GAIN_GLIDE_SECONDS * 48000) + 2);
  // Index of the last frame's left sample. With "b" stopped, left is 0.5 × (0.25 + 0.25) = 0.25
  // and right is 0.5 × (0.25 - 0.5) = -0.125.
  const std::size_t last = out.size() - 2;
  EXPECT_FLOAT_EQ(out[last], 0.5f * (0.25f + 0.25f));
  EXPECT_FLOAT_EQ(out[last + 1], 0.5f * (0.25f - 0.5f));
}

TEST(MixerTest, VolumeChangesGlideInsteadOfJumping) {
  MixFixture f;
  AudioPlayer& p = f.Playing("p", MonoClip("dc", 48000, std::vector<float>(48000, 0.5f)));
  EXPECT_FLOAT_EQ(f.Render(1)[0], 0.5f) << "a started player begins at its volume";
  p.SetVolume(0.0f);
  const int glide = static_cast<int>(std::lround(AudioMixer::GAIN_GLIDE_SECONDS * 48000));
  auto out = f.Render(glide + 10);
  // The first frame after the change is already one step down the glide, not still at the old
  // volume.
  EXPECT_NEAR(out[0], 0.5f * (1.0f - 1.0f / static_cast<float>(glide)), 1e-6f);
  for (int i = 1; i < glide; ++i) EXPECT_LT(out[2 * i], out[2 * (i - 1)]) << i;
  EXPECT_NEAR(out[2 * (glide / 2)], 0.25f, 0.01f) << "linear";
  EXPECT_FLOAT_EQ(out[2 * (glide + 5)], 0.0f);
}

TEST(MixerTest, LimiterPassesQuietSumsAndBendsLoudOnesBelowOne) {
  // Values are sums of 0.25-steps from up to 16 players at full volume.
  float previous = 0.0f;
  for (int players = 1; players <= 16; ++players) {
    // A fresh mixer for each count, so players of the previous round do not add to the sum.
    MixFixture f;
    for (int i = 0; i < players; ++i) f.Playing("p", MonoClip("dc", 48000, std::vector<float>(10, 0.25f)));
    const float sum = 0.25f * static_cast<float>(players);
    auto out = f.Render(1);
    EXPECT_FLOAT_EQ(out[0], out[1]);
    if (sum <= AudioMixer::LIMIT_KNEE) {
      EXPECT_FLOAT_EQ(out[0], sum) << players << " players";
    } else {
      EXPECT_GT(out[0], AudioMixer::LIMIT_KNEE);
      EXPECT_LE(out[0], 1.0f);
      EXPECT_LT(out[0], sum);
    }
    EXPECT_GT(out[0], previous) << "louder input stays louder";
    EXPECT_LT(out[0], 1.0f);
    previous = out[0];
  }
  MixFixture f;
  // 8 × -0.5 = -4, the mirror of the last round's 16 × 0.25 = 4, whose output is still in
  // previous.
  for (int i = 0; i < 8; ++i) f.Playing("n", MonoClip("neg", 48000, std::vector<float>(10, -0.5f)));
  EXPECT_FLOAT_EQ(f.Render(1)[0], -previous) << "negative sums mirror positive ones";
}

TEST(MixerTest, ResamplesA22050HzClipLinearly) {
  MixFixture f;
  constexpr int N = 2205;  // 0.1 s
  std::vector<float> ramp(N);
  // Up to 0.5, below the limiter's knee.
  for (int i = 0; i < N; ++i) ramp[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(i) / N;
  AudioPlayer& p = f.Playing("ramp", MonoClip("ramp", 22050, ramp));
  // One frame short of the clip's 4800, to catch the player just before its end.
  auto out = f.Render(4799);
  // Source samples per output frame, 0.459375. Output frame 100 reads source position 45.9375,
  // which gives 0.5 × 45.9375 / 2205 ≈ 0.0104.
  const double step = 22050.0 / 48000.0;
  // Stops short of the end, where the last source sample has no successor to interpolate towards.
  for (int j = 0; j < 4700; ++j) {
    ASSERT_NEAR(out[2 * static_cast<std::size_t>(j)], 0.5 * j * step / N, 1e-6) << "frame " << j;
  }
  EXPECT_TRUE(p.IsPlaying()) << "0.1 s of clip is 4800 output frames";
  // The 4800th frame ends the player inside Render itself, without a step of the runner.
  f.Render(1);
  EXPECT_FALSE(p.IsPlaying());

  // A sine keeps its frequency through the rate change.
  constexpr double HZ = 441.0;
  std::vector<float> sine(22050);
  for (std::size_t i = 0; i < sine.size(); ++i) {
    sine[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * HZ * static_cast<double>(i) / 22050.0));
  }
  f.Playing("sine", MonoClip("sine", 22050, sine), 0.5f);
  out = f.Render(48000);
  double worst = 0.0;
  for (std::size_t j = 0; j + 100 < 48000; ++j) {
    const double expected = 0.5 * std::sin(2.0 * std::numbers::pi * HZ * static_cast<double>(j) / 48000.0);
    worst = std::max(worst, std::fabs(static_cast<double>(out[2 * j]) - expected));
  }
  // Neighbouring source samples are 2π × 441 / 22050 ≈ 0.126 rad apart. Linear interpolation is
  // then off by at most about 0.126² / 8 ≈ 0.002 of the amplitude, or 0.001 at half volume.
  EXPECT_LT(worst, 0.002) << "linear interpolation error of a 441 Hz tone sampled at 22050 Hz";
}

TEST(MixerTest, LoopingWrapsWithoutAGapAndEndedClipsFallSilent) {
  MixFixture f;
  std::vector<float> steps(100);
  for (std::size_t i = 0; i < steps.size(); ++i) steps[i] = static_cast<float>(i % 10) * 0.01f;
  f.Playing("loop", MonoClip("loop", 48000, steps), 1.0f, true);
  f.Playing("once", MonoClip("once", 48000, std::vector<float>(30, 0.1f)));
  // 250 frames cross the loop's end twice, at 100 and 200. Frame 5 expects 0.05 + 0.1, frame 105
  // just 0.05.
  auto out = f.Render(250);
  for (std::size_t j = 0; j < 250; ++j) {
    const float once = j < 30 ? 0.1f : 0.0f;
    EXPECT_FLOAT_EQ(out[2 * j], steps[j % 100] + once) << j;
  }
}

// Plays its clip from its first tick.
struct PlaysInTick : Component {
  ClipPtr clip;
  void Tick() override {
    if (AudioPlayer* p = Object().Find<AudioPlayer>(); p && !p->IsPlaying() && clip) {
      p->SetClip(clip);
      p->Play();
      // Dropping the clip makes this a single start; later ticks find nothing to play.
      clip = nullptr;
    }
  }
};

TEST(MixerTest, FramePassesMixEachFramesTime) {
  MixFixture f;
  f.run.SetFrameTime(1.0f / 60.0f);
  f.mixer.StartCapture();
  f.run.Step();
  // Started between frames (at frame 1's clock time): frame 2's pass plays it.
  f.Playing("p", MonoClip("dc", 48000, std::vector<float>(1000, 0.5f)));
  f.run.Step();
  f.run.Step();
  // Taking the capture empties it but leaves capturing on: three more steps fill the next one with
  // 3 × 800 frames again.
  auto captured = f.mixer.TakeCapture();
  ASSERT_EQ(captured.size(), 3u * 800u * 2u);
  for (std::size_t j = 0; j < 2400; ++j) {
    // At 800 output frames per step, the first step is silent and the 1000-frame clip fills frames
    // 800 to 1799.
    const float expected = j >= 800 && j < 1800 ? 0.5f : 0.0f;
    ASSERT_FLOAT_EQ(captured[2 * j], expected) << j;
  }
  EXPECT_EQ(f.mixer.PlayingCount(), 0u);

  // Started inside a frame (a tick): that frame's pass ends at its clock time,
  // so the sound begins with the next pass.
  SceneObject& o = f.run.GetWorld().Create("ticker");
  o.Add<AudioPlayer>();
  o.Add<PlaysInTick>().clip = MonoClip("dc2", 48000, std::vector<float>(48000, 0.25f));
  f.run.Step();
  ASSERT_EQ(f.mixer.PlayingCount(), 1u);
  f.run.Step();
  f.run.Step();
  captured = f.mixer.TakeCapture();
  ASSERT_EQ(captured.size(), 3u * 800u * 2u);
  for (std::size_t j = 0; j < 2400; ++j) ASSERT_FLOAT_EQ(captured[2 * j], j >= 800 ? 0.25f : 0.0f) << j;

  // Frame times that are not whole output frames carry the fraction over.
  f.mixer.StopCapture();
  f.mixer.StartCapture();
  f.run.SetFrameTime(0.01001f);
  // Each step is worth 480.48 output frames. Cutting each to 480 would lose 480 frames over the
  // run, far beyond the tolerance of one.
  f.run.RunFrames(1000);
  EXPECT_NEAR(static_cast<double>(f.mixer.TakeCapture().size()) / 2.0, 10.01 * 48000, 1.0);
}

TEST(MixerTest, DeviceRingIsFilledAheadAndDrainedWithSilenceOnUnderrun) {
  MixFixture f;
  f.run.SetFrameTime(0.02f);
  // The output rate follows the device, so the clip below is made at 44100 and needs no
  // resampling.
  f.mixer.ConnectDevice(44100);
  EXPECT_EQ(f.mixer.OutputRate(), 44100);
  f.run.Step();
  f.Playing("p", MonoClip("dc", 44100, std::vector<float>(44100, 0.25f)), 1.0f, true);
  f.run.Step();
  const std::size_t lead = static_cast<std::size_t>(AudioMixer::LEAD_SECONDS * 44100);
  // 0.02 s × 44100.
  const std::size_t perFrame = 882;
  EXPECT_EQ(f.mixer.QueuedFrames(), lead + 2 * perFrame) << "silence lead, then two frames' time";
  std::vector<float> device(2 * 4096, -1.0f);
  // The lead and the first frame (nothing played yet) come first, then the clip.
  const int first = f.mixer.PullForDevice(device.data(), static_cast<int>(lead + perFrame));
  EXPECT_EQ(first, static_cast<int>(lead + perFrame));
  for (std::size_t i = 0; i < 2 * (lead + perFrame); ++i) ASSERT_EQ(device[i], 0.0f) << i;
  f.run.Step();
  // One frame's time was left and the step added another, so 1764 frames come back of the 4096
  // asked for. The other 2332 are filled with silence and counted as underrun.
  EXPECT_EQ(f.mixer.PullForDevice(device.data(), 4096), static_cast<int>(2 * perFrame));
  EXPECT_FLOAT_EQ(device[0], 0.25f);
  EXPECT_FLOAT_EQ(device[2 * perFrame * 2 - 1], 0.25f);
  EXPECT_EQ(device[2 * perFrame * 2], 0.0f) << "underrun: silence";
  EXPECT_EQ(f.mixer.UnderrunFrames(), 4096u - 2 * perFrame);

  // A device that stops pulling: the ring stays within the maximum lead.
  f.run.RunFrames(100);
  EXPECT_LE(f.mixer.QueuedFrames(), static_cast<std::size_t>(AudioMixer::MAX_LEAD_SECONDS * 44100));
  EXPECT_GT(f.mixer.DroppedFrames(), 0u);
  f.mixer.DisconnectDevice();
  EXPECT_EQ(f.mixer.QueuedFrames(), 0u);
  f.run.Step();
  EXPECT_EQ(f.mixer.QueuedFrames(), 0u) << "without a device nothing is queued";
}

}  // namespace
}  // namespace engine
