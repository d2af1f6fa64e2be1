/*
 * Checks sound synthesis from the envelope up to finished clips. Envelope levels are compared with
 * hand-worked points first, and the tone test then uses the same Level function to predict the
 * peaks of rendered samples. Note text goes through ParseNotes into a list that SoundBuilder
 * renders, and Build turns the samples into a clip. Sounds are judged by peaks, zero crossings,
 * averages and lengths, not by stored recordings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/synth.hpp"

namespace engine::synth {
namespace {

// The window is cut off at the end of s, so one that reaches past the last sample is measured only
// as far as it goes, and one wholly outside gives 0.
float Peak(std::span<const float> s, std::size_t from, std::size_t count) {
  float p = 0.0f;
  for (std::size_t i = from; i < from + count && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

TEST(SynthTest, EnvelopeFollowsAttackDecaySustainRelease) {
  const Envelope e{0.1f, 0.2f, 0.5f, 0.3f};
  struct Point {
    double t, held;
    float level;
  };
  // t is the time since the note began and held the time at which it is let go. At t 0.2 the decay
  // from 1 to 0.5 is half done, giving 0.75. At t 1.15 half of the 0.3 s release has passed, so
  // 0.5 has dropped to 0.25.
  const std::vector<Point> points = {{-0.1, 1.0, 0.0f},
                                     {0.0, 1.0, 0.0f},
                                     {0.05, 1.0, 0.5f},
                                     {0.1, 1.0, 1.0f},
                                     {0.2, 1.0, 0.75f},
                                     {0.3, 1.0, 0.5f},
                                     {0.9, 1.0, 0.5f},
                                     {1.15, 1.0, 0.25f},
                                     {1.3, 1.0, 0.0f},
                                     {5.0, 1.0, 0.0f},
                                     // Let go during the attack: the release starts from the level reached.
                                     {0.05, 0.05, 0.5f},
                                     {0.2, 0.05, 0.25f},
                                     {0.35, 0.05, 0.0f},
                                     // Let go during the decay.
                                     {0.2, 0.2, 0.75f},
                                     {0.35, 0.2, 0.375f}};
  for (const Point& p : points) {
    EXPECT_NEAR(e.Level(p.t, p.held), p.level, 1e-5f) << "t " << p.t << " held " << p.held;
  }
  // The length is the 1.0 s held plus the 0.3 s release.
  EXPECT_NEAR(e.Length(1.0), 1.3, 1e-6);
  const Envelope instant{0.0f, 0.0f, 0.8f, 0.0f};
  EXPECT_FLOAT_EQ(instant.Level(0.0, 1.0), 0.8f) << "no attack or decay: the sustain level at once";
  EXPECT_FLOAT_EQ(instant.Level(1.0, 1.0), 0.0f) << "no release: silent at the gate's end";
}

TEST(SynthTest, ToneHasItsPitchAndItsEnvelopesShape) {
  SoundBuilder b(48000);
  const Voice v{Wave::Sine, {0.1f, 0.1f, 0.5f, 0.2f}, 0.8f, 1.0f, {}};
  b.Tone(0.0, 440.0f, 0.5, v);
  // 0.5 s held plus 0.2 s release, give or take two samples for rounding.
  EXPECT_NEAR(b.Length(), 0.7, 2.0 / 48000);
  const auto s = b.Samples();
  int crossings = 0;
  // Each change of sign between neighbours counts as 1. A sine changes sign twice a cycle, so 440
  // Hz over 0.7 s should give about 616.
  for (std::size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
  EXPECT_NEAR(crossings, 2 * 440 * 0.7, 3);
  // The peak over 5 ms windows (a couple of cycles) follows the envelope.
  for (double t = 0.0; t < 0.69; t += 0.01) {
    const auto at = static_cast<std::size_t>(t * 48000);
    const float windowPeak = Peak(s, at, 240);
    // The level may rise or fall within a window, so the larger of its two ends is the one the
    // peak should reach, scaled by the voice's 0.8.
    const float expected = 0.8f * std::max(v.envelope.Level(t, 0.5), v.envelope.Level(t + 0.005, 0.5));
    EXPECT_NEAR(windowPeak, expected, 0.03f) << "t " << t;
  }
}

TEST(SynthTest, WaveformsStayInRangeAndAverageNearZero) {
  for (Wave w : {Wave::Sine, Wave::Square, Wave::Triangle, Wave::Saw, Wave::Noise}) {
    SoundBuilder b(44100, 7);
    // No attack, decay or release and a sustain of 1 keep the level full for the whole second, so
    // the peak and the average belong to the waveform alone.
    b.Tone(0.0, 1000.0f, 1.0, Voice{w, {0.0f, 0.0f, 1.0f, 0.0f}, 1.0f, 1.0f, {}});
    double sum = 0.0;
    float peak = 0.0f;
    for (float x : b.Samples()) {
      sum += static_cast<double>(x);
      peak = std::max(peak, std::fabs(x));
    }
    EXPECT_LT(std::fabs(sum / static_cast<double>(b.Samples().size())), 0.02) << static_cast<int>(w);
    EXPECT_GT(peak, 0.9f) << static_cast<int>(w);
    EXPECT_LT(peak, 1.2f) << static_cast<int>(w) << " (band-limited steps overshoot a little)";
  }
}

TEST(SynthTest, SameCallsAndSeedGiveTheSameSamples) {
  // Each call starts from a new builder, so equal results show that the samples depend on nothing
  // but the seed and the calls.
  auto make = [](std::uint64_t seed) {
    SoundBuilder b(48000, seed);
    b.WoodKnock(0.0, Knock{}).NoiseBurst(0.05, Burst{}).Tone(0.1, 330.0f, 0.2, Voice{Wave::Noise, {}, 0.5f, 0.9f, {}});
    b.Tone(0.0, 220.0f, 0.3, Voice{Wave::Saw, {}, 0.3f, 0.9f, {0.5f, 0.25f}});
    return std::vector<float>(b.Samples().begin(), b.Samples().end());
  };
  const auto a = make(42);
  EXPECT_EQ(a, make(42));
  EXPECT_NE(a, make(43)) << "the seed drives the noise";
}

TEST(SynthTest, KnockIsShortLoudAtOnceAndDiesAway) {
  SoundBuilder b(48000, 3);
  b.WoodKnock(0.0, Knock{});
  const auto s = b.Samples();
  // A default knock lasts 0.12 s, which is 5760 samples at this rate.
  EXPECT_EQ(s.size(), static_cast<std::size_t>(std::ceil(0.12 * 48000)));
  const float early = Peak(s, 0, 480);
  const float late = Peak(s, s.size() - 480, 480);
  EXPECT_GT(early, 0.2f);
  EXPECT_LT(late, early * 0.05f);
  EXPECT_LT(std::fabs(s[0]), 0.01f) << "no jump at the first sample";
}

TEST(SynthTest, NoteNamesAndNoteLists) {
  // The tolerance is relative, so 8 Hz and 12.5 kHz are held to the same accuracy. C#4 and Db4 are
  // two spellings of one pitch.
  const std::vector<std::pair<const char*, float>> names = {{"A4", 440.0f},    {"A5", 880.0f},     {"A3", 220.0f},
                                                            {"C4", 261.6256f}, {"C#4", 277.1826f}, {"Db4", 277.1826f},
                                                            {"B3", 246.9417f}, {"C-1", 8.1758f},   {"G9", 12543.85f}};
  for (auto [name, hz] : names) {
    const auto f = NoteFrequency(name);
    ASSERT_TRUE(f.has_value()) << name;
    EXPECT_NEAR(*f, hz, hz * 1e-5f) << name;
  }
  // A name needs a capital letter from A to G, at most one accidental and an octave from -1 to 9,
  // with nothing after it.
  for (const char* bad : {"", "A", "H4", "a4", "C10", "C-2", "A#b4", "C4x", "C+4", "##4"}) {
    EXPECT_FALSE(NoteFrequency(bad).has_value()) << bad;
  }

  // C4 fills beats 0 to 1 and E4 1 to 1.5. The rest takes one beat and adds no note, and the chord
  // runs from 2.5 to 4.5. Its two pitches are separate entries, hence four notes.
  const NoteList list = ParseNotes("C4 E4:0.5  R G4+B4:2\n");
  ASSERT_TRUE(list.Ok()) << list.error;
  EXPECT_DOUBLE_EQ(list.beats, 4.5);
  ASSERT_EQ(list.notes.size(), 4u);
  EXPECT_DOUBLE_EQ(list.notes[1].start, 1.0);
  EXPECT_DOUBLE_EQ(list.notes[1].length, 0.5);
  EXPECT_DOUBLE_EQ(list.notes[2].start, 2.5);
  EXPECT_DOUBLE_EQ(list.notes[3].start, 2.5) << "a chord's notes start together";
  EXPECT_NEAR(list.notes[3].frequency, 493.8833f, 1e-2f);

  struct Bad {
    const char* text;
    const char* expected;
  };
  for (const Bad& bad :
       {Bad{"C4 X9", "note 2 'X9'"}, Bad{"C4:0", "not a positive"}, Bad{"C4:-1", "not a positive"},
        Bad{"C4:abc", "not a positive"}, Bad{"C4+", "'' is not a note"}, Bad{"C4:", "not a positive"}}) {
    const NoteList l = ParseNotes(bad.text);
    EXPECT_FALSE(l.Ok()) << bad.text;
    // One bad entry discards the whole list, including the good C4 before X9.
    EXPECT_TRUE(l.notes.empty());
    EXPECT_NE(l.error.find(bad.expected), std::string::npos) << l.error;
  }
  EXPECT_TRUE(ParseNotes("   ").Ok());
}

TEST(SynthTest, MelodyTimingAndBuiltClips) {
  const NoteList list = ParseNotes("A4 R A4");
  ASSERT_TRUE(list.Ok());
  SoundBuilder b(48000);
  const Voice v{Wave::Sine, {0.0f, 0.0f, 1.0f, 0.05f}, 0.5f, 0.5f, {}};
  b.Notes(0.0, list.notes, 120.0f, v);  // a beat is 0.5 s, each note held 0.25 s
  // The last note starts at beat 2, which is 1.0 s, is held for 0.25 s and releases for 0.05 s.
  EXPECT_NEAR(b.Length(), 1.0 + 0.25 + 0.05, 1e-4);
  const auto s = b.Samples();
  EXPECT_GT(Peak(s, 0, 4800), 0.45f);
  // The first note is over at 0.30 s and the second starts at 1.0 s, so the window from 0.31 to
  // 0.99 s touches neither and must be exactly zero.
  EXPECT_EQ(Peak(s, static_cast<std::size_t>(0.31 * 48000), static_cast<std::size_t>(0.68 * 48000)), 0.0f)
      << "silent between the release of the first note and the second";
  EXPECT_GT(Peak(s, 48000, 4800), 0.45f) << "the second note at beat 2";

  b.Normalize(0.25f);
  EXPECT_NEAR(Peak(b.Samples(), 0, b.Samples().size()), 0.25f, 1e-6f);
  ClipResult f = b.Build("melody");
  ASSERT_TRUE(f.Ok()) << f.error;
  EXPECT_EQ(f.clip->Name(), "melody");
  EXPECT_EQ(f.clip->SampleRate(), 48000);
  EXPECT_EQ(f.clip->FrameCount(), static_cast<std::int64_t>(b.Samples().size()));
  ClipResult i = b.Build("melody16", true);
  ASSERT_TRUE(i.Ok()) << i.error;
  EXPECT_EQ(i.clip->Format(), AudioClip::SampleFormat::Int16);
  // Compares one frame in 97. The tolerance is slightly more than one 16-bit step of 1/32768.
  for (std::int64_t k = 0; k < i.clip->FrameCount(); k += 97) {
    EXPECT_NEAR(i.clip->Sample(k, 0), f.clip->Sample(k, 0), 1.0f / 32000.0f);
  }
  ClipResult empty = SoundBuilder().Build("nothing");
  ASSERT_TRUE(empty.Ok()) << "an empty builder still makes a one-frame clip";
  EXPECT_EQ(empty.clip->FrameCount(), 1);
}

}  // namespace
}  // namespace engine::synth
