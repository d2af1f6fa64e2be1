#pragma once
// Building clips in code: tones with ADSR envelopes in simple waveforms,
// chords and melodies from note lists, noise bursts and wooden knocks. The
// game ships no recorded audio, so its music, jingles and piece sounds are
// made here. Output is deterministic: the same calls with the same seed give
// the same samples (noise comes from the builder's own seeded generator).
//
//   synth::Voice bell{synth::Wave::Triangle, {0.005f, 0.3f, 0.2f, 0.4f}, 0.4f};
//   auto notes = synth::ParseNotes("C5 E5 G5:2 C5+E5+G5:4");
//   synth::SoundBuilder b;
//   b.Notes(0.0, notes.notes, 132.0f, bell).Normalize(0.8f);
//   ClipResult jingle = b.Build("Mu_010");

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine::synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Attack (0 → 1), decay (1 → sustain), sustain while the note is held, then
// release (→ 0), all linear. Times in seconds, sustain a level in 0 ... 1.
struct Envelope {
  float attack = 0.01f;
  float decay = 0.1f;
  float sustain = 0.7f;
  float release = 0.2f;

  // The level `t` seconds after the note began, for a note held `held` seconds.
  // A release that starts before the attack or decay is over starts from the
  // level reached.
  float Level(double t, double held) const;
  // How long a note held `held` seconds sounds.
  double Length(double held) const;
};

// How one note sounds.
struct Voice {
  Wave wave = Wave::Sine;
  Envelope envelope;
  float gain = 0.5f;
  // The part of a note's written length that it is held before its release.
  float hold = 0.9f;
  // Added sine partials: the levels of harmonics 2, 3, ... against the fundamental.
  std::vector<float> harmonics;
};

// A note of a note list: start and length in beats, frequency in Hz.
struct Note {
  double start = 0.0;
  double length = 1.0;
  float frequency = 440.0f;
  float velocity = 1.0f;
};

// Hz of a note name: a letter C D E F G A B, an optional '#' or 'b', an
// octave -1 ... 9 ("A4" = 440 Hz, "C4" = middle C). Empty for anything else.
std::optional<float> NoteFrequency(std::string_view name);
// Hz of a MIDI note number (69 = A4).
float MidiFrequency(int note);

struct NoteList {
  std::vector<Note> notes;
  double beats = 0.0;  // the whole list's length
  std::string error;
  bool Ok() const { return error.empty(); }
};

// Parses a note list: tokens separated by spaces, each PITCH[:BEATS], where
// PITCH is a note name, several joined by '+' (a chord), or "R" (a rest), and
// BEATS a positive length (1 when left out). Each token starts where the one
// before ended: "C4 E4:0.5 R G4+B4:2" is 4.5 beats. On an error the list is
// empty and `error` names the token.
NoteList ParseNotes(std::string_view text);

// A short filtered noise burst with an exponential decay (a click, a scrape).
struct Burst {
  float length = 0.04f;       // seconds
  float decay = 0.01f;        // seconds for the level to fall to 1/e
  float lowpassHz = 5000.0f;  // one-pole low-pass on the noise; 0 for none
  float gain = 0.5f;
};

// A piece of wood knocked on wood: a pitched body that dies away fast, a
// lower partial, and a click of noise on the attack.
struct Knock {
  float frequency = 520.0f;
  float length = 0.12f;
  float decay = 0.025f;  // seconds to 1/e
  float click = 0.35f;   // level of the noise click against the body
  float gain = 0.7f;
};

// A mono float buffer at one sample rate that sounds are added into.
class SoundBuilder {
 public:
  explicit SoundBuilder(int sampleRate = 48000, std::uint64_t seed = 1);

  int SampleRate() const { return rate_; }
  double Length() const { return static_cast<double>(samples_.size()) / rate_; }
  std::span<const float> Samples() const { return samples_; }

  // One note of `frequency` Hz held `held` seconds from `start` seconds on
  // (it sounds on for its envelope's release).
  SoundBuilder& Tone(double start, float frequency, double held, const Voice& voice, float velocity = 1.0f);
  // Several notes at once.
  SoundBuilder& Chord(double start, std::span<const float> frequencies, double held, const Voice& voice,
                      float velocity = 1.0f);
  // A note list at `beatsPerMinute` from `start` seconds on.
  SoundBuilder& Notes(double start, std::span<const Note> notes, float beatsPerMinute, const Voice& voice);
  SoundBuilder& NoiseBurst(double start, const Burst& burst);
  SoundBuilder& WoodKnock(double start, const Knock& knock);
  // Makes the sound at least `seconds` long (silence at the end).
  SoundBuilder& ExtendTo(double seconds);
  // Scales so that the loudest sample is ±peak (a silent sound is left alone).
  SoundBuilder& Normalize(float peak = 0.9f);

  // The clip, samples clamped to -1 ... 1; at least one frame long.
  ClipResult Build(std::string name, bool asInt16 = false) const;

 private:
  float* Span(double start, std::size_t frames);
  float NextNoise();

  int rate_;
  std::uint64_t noise_;
  std::vector<float> samples_;
};

}  // namespace engine::synth
