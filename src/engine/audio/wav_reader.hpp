#pragma once
// Reading WAV (RIFF/WAVE) files into clips, and writing clips as WAV files.
//
// Accepted: integer PCM of 8, 16, 24 or 32 bits and IEEE float of 32 or 64
// bits, plain or in the extensible format, mono or stereo. 16-bit files keep
// their 16-bit samples; 8-bit ones are widened to 16 bits; the rest become
// floats. Everything else (other encodings, more channels, truncated files,
// chunk sizes that do not fit the file or the format, no samples) is refused
// with a message that says what is wrong; nothing is ever read past the bytes
// given.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class Log;

// Parses the bytes of a WAV file; the clip is called `name`.
ClipResult ReadWav(std::span<const std::uint8_t> bytes, std::string name);

// Reads a WAV file; the clip is named after the file's stem ("click.wav" ->
// "click"). Errors name the file.
ClipResult LoadWavFile(const std::filesystem::path& path);
// The same, writing the error (if any) to `log`.
ClipResult LoadWavFile(const std::filesystem::path& path, Log& log);

// The bytes of a WAV file holding `clip`: 16-bit PCM for 16-bit clips,
// 32-bit float for float clips (so that ReadWav gives the same samples back).
std::vector<std::uint8_t> EncodeWav(const AudioClip& clip);
// Writes EncodeWav(clip) to `path`; false, with the reason in `error`, when
// the file cannot be written.
bool SaveWavFile(const AudioClip& clip, const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace engine
