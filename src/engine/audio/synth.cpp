/*
 * Mixes notes, noise and knocks into one growing mono buffer, then turns it into an AudioClip.
 * Text goes through ParseNotes and NoteFrequency to a list timed in beats, Notes converts beats to
 * seconds, and Tone shapes the waveform with Envelope::Level. Sounds are added into the range Span
 * hands out, so they may overlap and sum past ±1 until Normalize or Build brings them back. The
 * noise state is shared by the whole builder, so reordering calls that draw noise changes the
 * samples.
 */
#include "engine/audio/synth.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace engine::synth {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// Smooths the step of a square or saw wave over one sample on either side of
// the jump (phase t in 0 ... 1, dt the phase step), which removes most of the
// aliasing of the naive waveform.
double StepCorrection(double t, double dt) {
  // Just after the jump this is -(1 - t)² with t in units of dt, from -1 at the jump to 0 one step
  // later; the branch below mirrors it with (1 + t)², rising from 0 to 1. On a jump from -1 to 1
  // both sides then meet at 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

double WaveValue(Wave wave, double phase, double dt) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(TWO_PI * phase);
    case Wave::Square: {
      double v = phase < 0.5 ? 1.0 : -1.0;
      v += StepCorrection(phase, dt);
      // The falling edge at half a period: shifting the phase by 0.5 puts that edge at 0, and the
      // minus sign turns the correction round for a downward jump.
      v -= StepCorrection(std::fmod(phase + 0.5, 1.0), dt);
      return v;
    }
    case Wave::Saw:
      return 2.0 * phase - 1.0 - StepCorrection(phase, dt);
    case Wave::Triangle: {
      // 0 at phase 0, rising to 1 at a quarter, like the sine.
      const double p = std::fmod(phase + 0.25, 1.0);
      return 1.0 - 4.0 * std::fabs(p - 0.5);
    }
    case Wave::Noise:
      return 0.0;  // handled by the caller
  }
  return 0.0;
}

}  // namespace

float Envelope::Level(double t, double held) const {
  if (t < 0.0) return 0.0f;
  held = std::max(held, 0.0);
  const double a = std::max(static_cast<double>(attack), 0.0);
  const double d = std::max(static_cast<double>(decay), 0.0);
  const double s = std::clamp(static_cast<double>(sustain), 0.0, 1.0);
  // A stage of zero length is passed over by its own comparison: with a = 0, u < a fails, so u / a
  // is not reached, and d = 0 works the same way.
  auto gateOn = [&](double u) {
    if (u < a) return u / a;
    if (u < a + d) return 1.0 - (1.0 - s) * (u - a) / d;
    return s;
  };
  if (t < held) return static_cast<float>(gateOn(t));
  const double r = std::max(static_cast<double>(release), 0.0);
  // The release falls from the level at `held`, not from sustain, so a short note doesn't jump.
  // With attack 0.1, held 0.05 and release 0.2 it starts at 0.5 and is at 0.25 when t is 0.15. The
  // next check returns before a zero release could be divided by.
  const double from = gateOn(held);
  if (t >= held + r) return 0.0f;
  return static_cast<float>(from * (1.0 - (t - held) / r));
}

double Envelope::Length(double held) const { return std::max(held, 0.0) + std::max(static_cast<double>(release), 0.0); }

float MidiFrequency(int note) { return static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0)); }

std::optional<float> NoteFrequency(std::string_view name) {
  if (name.size() < 2) return std::nullopt;
  static constexpr int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = name[0];
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semitone = SEMITONES[letter - 'A'];
  std::size_t at = 1;
  if (name[at] == '#') {
    ++semitone;
    ++at;
  } else if (name[at] == 'b') {
    --semitone;
    ++at;
  }
  int octave = 0;
  const char* first = name.data() + at;
  const char* last = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(first, last, octave);
  // The number must run to the end of the name, so "C4x" and a bare "C#" fail. from_chars accepts
  // a minus sign, which "C-1" (note 0) needs.
  if (ec != std::errc() || ptr != last || first == last || *first == '+') return std::nullopt;
  if (octave < -1 || octave > 9) return std::nullopt;
  // A sharp or flat may cross the octave: "Cb4" is 5 * 12 - 1 = 59, the same note as "B3".
  return MidiFrequency((octave + 1) * 12 + semitone);
}

NoteList ParseNotes(std::string_view text) {
  NoteList list;
  double beat = 0.0;
  int index = 0;
  std::size_t at = 0;
  auto fail = [&list](int token, std::string_view word, const std::string& why) {
    list.notes.clear();
    list.beats = 0.0;
    list.error = "note " + std::to_string(token) + " '" + std::string(word) + "': " + why;
    return list;
  };
  while (at < text.size()) {
    if (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r') {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string_view word = text.substr(at, end - at);
    at = end;
    ++index;
    std::string_view pitches = word;
    double length = 1.0;
    if (const auto colon = word.find(':'); colon != std::string_view::npos) {
      pitches = word.substr(0, colon);
      const std::string_view beats = word.substr(colon + 1);
      auto [ptr, ec] = std::from_chars(beats.data(), beats.data() + beats.size(), length);
      // The negated comparison refuses NaN too, and the pointer check refuses trailing text such
      // as "1:2". An infinite length would push all later notes out to infinity.
      if (ec != std::errc() || ptr != beats.data() + beats.size() || !(length > 0.0) || !std::isfinite(length)) {
        std::string why("the length '");
        why.append(beats).append("' is not a positive number of beats");
        return fail(index, word, why);
      }
    }
    if (pitches == "R") {
      beat += length;
      continue;
    }
    std::size_t from = 0;
    // Each chord note gets the same start and length, and the beat advances once, after the loop.
    // A trailing '+' leaves an empty last name, which NoteFrequency refuses.
    while (true) {
      const std::size_t plus = pitches.find('+', from);
      const std::string_view one = pitches.substr(from, plus == std::string_view::npos ? plus : plus - from);
      const std::optional<float> hz = NoteFrequency(one);
      if (!hz) {
        std::string why(1, '\'');
        why.append(one).append("' is not a note name (like C4, F#3, Bb5) or R");
        return fail(index, word, why);
      }
      list.notes.push_back({beat, length, *hz, 1.0f});
      if (plus == std::string_view::npos) break;
      from = plus + 1;
    }
    beat += length;
  }
  list.beats = beat;
  return list;
}

SoundBuilder::SoundBuilder(int sampleRate, std::uint64_t seed)
    : rate_(std::clamp(sampleRate, AudioClip::MIN_SAMPLE_RATE, AudioClip::MAX_SAMPLE_RATE)),
      noise_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {
  // Zero is the one state a xorshift generator can't leave: it would return the same value for
  // ever.
  if (noise_ == 0) noise_ = 1;
}

// Rounds the start to the nearest sample (a negative one counts as 0) and lengthens the buffer if
// needed. The pointer holds only until the next resize, so don't call Span or ExtendTo while still
// writing through it.
float* SoundBuilder::Span(double start, std::size_t frames) {
  const auto first = static_cast<std::size_t>(std::llround(std::max(start, 0.0) * rate_));
  if (samples_.size() < first + frames) samples_.resize(first + frames, 0.0f);
  return samples_.data() + first;
}

float SoundBuilder::NextNoise() {
  // xorshift64*: the same sequence on every platform.
  noise_ ^= noise_ >> 12;
  noise_ ^= noise_ << 25;
  noise_ ^= noise_ >> 27;
  const std::uint64_t v = noise_ * 0x2545F4914F6CDD1Dull;
  return static_cast<float>(static_cast<double>(v >> 11) / 4503599627370496.0 - 1.0);  // [-1, 1)
}

SoundBuilder& SoundBuilder::Tone(double start, float frequency, double held, const Voice& voice, float velocity) {
  if (!(frequency > 0.0f) || !std::isfinite(frequency) || !(held >= 0.0) || !std::isfinite(held)) return *this;
  const auto frames = static_cast<std::size_t>(std::ceil(voice.envelope.Length(held) * rate_));
  float* out = Span(start, frames);
  const double dt = static_cast<double>(frequency) / rate_;
  const double level = static_cast<double>(voice.gain) * static_cast<double>(velocity);
  double phase = 0.0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate_;
    const double env = static_cast<double>(voice.envelope.Level(t, held));
    double v = voice.wave == Wave::Noise ? static_cast<double>(NextNoise()) : WaveValue(voice.wave, phase, dt);
    for (std::size_t h = 0; h < voice.harmonics.size(); ++h) {
      const double k = static_cast<double>(h + 2);
      // Entry h is harmonic h + 2. Partials at or above half the sample rate would fold back as
      // wrong pitches, so they are skipped: for 5000 Hz at 48000 Hz, k = 4 (20000 Hz) is kept and
      // k = 5 (25000 Hz) is not.
      if (dt * k < 0.5) v += static_cast<double>(voice.harmonics[h]) * std::sin(TWO_PI * std::fmod(phase * k, 1.0));
    }
    out[i] += static_cast<float>(v * env * level);
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
  }
  return *this;
}

SoundBuilder& SoundBuilder::Chord(double start, std::span<const float> frequencies, double held, const Voice& voice,
                                  float velocity) {
  for (float f : frequencies) Tone(start, f, held, voice, velocity);
  return *this;
}

SoundBuilder& SoundBuilder::Notes(double start, std::span<const Note> notes, float beatsPerMinute, const Voice& voice) {
  if (!(beatsPerMinute > 0.0f)) return *this;
  const double beat = 60.0 / static_cast<double>(beatsPerMinute);
  for (const Note& n : notes) {
    // `hold` shortens the held part, not the spacing: at 120 beats per minute a 2-beat note with
    // hold 0.9 is held for 0.9 s, and its successor starts after 1 s. The release may run on into
    // it.
    Tone(start + n.start * beat, n.frequency, n.length * beat * static_cast<double>(voice.hold), voice, n.velocity);
  }
  return *this;
}

SoundBuilder& SoundBuilder::NoiseBurst(double start, const Burst& burst) {
  if (!(burst.length > 0.0f)) return *this;
  const auto frames = static_cast<std::size_t>(std::ceil(static_cast<double>(burst.length) * rate_));
  float* out = Span(start, frames);
  // One-pole low-pass: y += a (x - y).
  const double a =
      burst.lowpassHz > 0.0f ? 1.0 - std::exp(-TWO_PI * static_cast<double>(burst.lowpassHz) / rate_) : 1.0;
  const double tau = std::max(static_cast<double>(burst.decay), 1e-4);
  double y = 0.0;
  for (std::size_t i = 0; i < frames; ++i) {
    // With a = 1 this passes the noise unfiltered; a 5000 Hz cutoff at 48000 Hz gives an a of
    // about 0.48.
    y += a * (static_cast<double>(NextNoise()) - y);
    const double env = std::exp(-static_cast<double>(i) / rate_ / tau);
    out[i] += static_cast<float>(y * env * static_cast<double>(burst.gain));
  }
  return *this;
}

SoundBuilder& SoundBuilder::WoodKnock(double start, const Knock& knock) {
  if (!(knock.length > 0.0f) || !(knock.frequency > 0.0f)) return *this;
  const auto frames = static_cast<std::size_t>(std::ceil(static_cast<double>(knock.length) * rate_));
  float* out = Span(start, frames);
  const double tau = std::max(static_cast<double>(knock.decay), 1e-4);
  const double f = static_cast<double>(knock.frequency);
  // A short fade-in (0.5 ms): the click is the noise, not a jump at the first sample.
  const double fadeIn = 0.0005 * rate_;
  double y = 0.0;
  const double a = 1.0 - std::exp(-TWO_PI * 3000.0 / rate_);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate_;
    const double fade = std::min(1.0, static_cast<double>(i) / fadeIn);
    const double env = std::exp(-t / tau);
    // The body, with a slightly inharmonic lower partial that dies faster, and
    // a pitch that falls a little as wood does when struck.
    const double bend = 1.0 + 0.08 * std::exp(-t / 0.01);
    // The second sine is damped here and again by `env`, so it falls as exp(-3t / tau), three
    // times as fast as the main one.
    const double body =
        std::sin(TWO_PI * f * bend * t) + 0.5 * std::sin(TWO_PI * f * 0.61 * t) * std::exp(-t / (tau * 0.5));
    y += a * (static_cast<double>(NextNoise()) - y);
    const double click = y * std::exp(-t / 0.004) * static_cast<double>(knock.click) * 3.0;
    out[i] += static_cast<float>((body * env + click) * fade * static_cast<double>(knock.gain) / 1.5);
  }
  return *this;
}

SoundBuilder& SoundBuilder::ExtendTo(double seconds) {
  const auto frames = static_cast<std::size_t>(std::ceil(std::max(seconds, 0.0) * rate_));
  if (samples_.size() < frames) samples_.resize(frames, 0.0f);
  return *this;
}

SoundBuilder& SoundBuilder::Normalize(float peak) {
  float loudest = 0.0f;
  for (float s : samples_) loudest = std::max(loudest, std::fabs(s));
  if (loudest <= 0.0f || !(peak > 0.0f)) return *this;
  const float scale = peak / loudest;
  for (float& s : samples_) s *= scale;
  return *this;
}

ClipResult SoundBuilder::Build(std::string name, bool asInt16) const {
  std::vector<float> samples = samples_;
  if (samples.empty()) samples.push_back(0.0f);
  for (float& s : samples) s = std::clamp(s, -1.0f, 1.0f);
  if (!asInt16) return AudioClip::FromFloat(std::move(name), rate_, 1, std::move(samples));
  std::vector<std::int16_t> ints(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The clamp above keeps this in range: ±1 becomes ±32767, and -32768 doesn't occur.
    ints[i] = static_cast<std::int16_t>(std::lround(samples[i] * 32767.0f));
  }
  return AudioClip::FromInt16(std::move(name), rate_, 1, std::move(ints));
}

}  // namespace engine::synth
