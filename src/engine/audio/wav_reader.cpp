/*
 * Converts between WAV bytes and AudioClips in both directions. ReadWav checks the RIFF header,
 * then walks the chunks once, noting the resolved format and where the sample data lies. Samples
 * are decoded only after that walk, so the arithmetic there can lean on what ParseFormat has
 * checked. LoadWavFile reads a whole file into memory and passes it on, and EncodeWav lays out the
 * same fields that ParseFormat reads. Format errors come back as messages in the result.
 */
#include "engine/audio/wav_reader.hpp"

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/core/log.hpp"

namespace engine {

namespace {

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

// Both readers build the value byte by byte, low byte first, so neither the alignment of `p` nor
// the machine's byte order matters.
std::uint16_t Read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Unprintable bytes become '?', which keeps messages readable. Chunk ids are compared in this form
// too; neither "fmt " nor "data" contains a '?', so the replacement can't produce a false match.
std::string FourCc(const std::uint8_t* p) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(p[i]);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

struct Format {
  std::uint16_t encoding = 0;  // FORMAT_PCM or FORMAT_FLOAT once resolved
  int channels = 0;
  std::uint32_t sampleRate = 0;
  int blockAlign = 0;
  int bits = 0;
};

// Checks and resolves the "fmt " chunk; an empty string when it is usable.
std::string ParseFormat(const std::uint8_t* p, std::uint32_t size, Format& f) {
  if (size < 16) return "the 'fmt ' chunk is " + std::to_string(size) + " bytes, at least 16 are needed";
  std::uint16_t tag = Read16(p);
  f.channels = Read16(p + 2);
  f.sampleRate = Read32(p + 4);
  f.blockAlign = Read16(p + 12);
  f.bits = Read16(p + 14);
  if (tag == FORMAT_EXTENSIBLE) {
    // The size has to be checked again before offset 24 is read; the 16 bytes required above don't
    // reach that far.
    if (size < 40) return "the extensible 'fmt ' chunk is " + std::to_string(size) + " bytes, 40 are needed";
    // The sub-format GUID starts with the plain format tag.
    tag = Read16(p + 24);
  }
  if (tag != FORMAT_PCM && tag != FORMAT_FLOAT) {
    return "encoding " + std::to_string(tag) + " is not supported (only integer PCM and IEEE float)";
  }
  f.encoding = tag;
  if (f.channels == 0) return "the file declares zero channels";
  if (f.channels > AudioClip::MAX_CHANNELS) {
    return std::to_string(f.channels) + " channels: only mono and stereo are supported";
  }
  if (f.sampleRate < static_cast<std::uint32_t>(AudioClip::MIN_SAMPLE_RATE) ||
      f.sampleRate > static_cast<std::uint32_t>(AudioClip::MAX_SAMPLE_RATE)) {
    return "sample rate " + std::to_string(f.sampleRate) + " Hz is not supported";
  }
  const bool pcmBits = f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
  const bool floatBits = f.bits == 32 || f.bits == 64;
  if ((f.encoding == FORMAT_PCM && !pcmBits) || (f.encoding == FORMAT_FLOAT && !floatBits)) {
    return std::to_string(f.bits) + "-bit " + (f.encoding == FORMAT_PCM ? "integer" : "float") +
           " samples are not supported";
  }
  // Stereo 24-bit needs 2 * 24 / 8 = 6. ReadWav relies on this equality: it divides by blockAlign,
  // which therefore can't be 0, and steps through the samples by bits / 8.
  if (f.blockAlign != f.channels * f.bits / 8) {
    return "block size " + std::to_string(f.blockAlign) + " does not match " + std::to_string(f.channels) +
           " channels of " + std::to_string(f.bits) + " bits";
  }
  return {};
}

// Handles float samples and PCM of 24 or 32 bits; ReadWav decodes narrower PCM itself. Float
// values are passed on without clamping.
float ReadFloatSample(const std::uint8_t* p, const Format& f) {
  if (f.encoding == FORMAT_FLOAT) {
    if (f.bits == 32) {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
    double v;
    std::memcpy(&v, p, 8);
    return static_cast<float>(v);
  }
  if (f.bits == 24) {
    // The three bytes go into the top of the word so that their sign bit becomes the word's, and
    // the divisor is the same 2^31 as for 32 bits: bytes 00 00 40 give 0x40000000, which is 0.5.
    std::int32_t v =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                                  static_cast<std::uint32_t>(p[2]) << 24);
    return static_cast<float>(static_cast<double>(v) / 2147483648.0);
  }
  const std::int32_t v = static_cast<std::int32_t>(Read32(p));
  return static_cast<float>(static_cast<double>(v) / 2147483648.0);
}

}  // namespace

ClipResult ReadWav(std::span<const std::uint8_t> bytes, std::string name) {
  auto fail = [&name](const std::string& why) { return ClipResult{nullptr, "WAV '" + name + "': " + why}; };
  if (bytes.size() < 12) return fail("too short for a RIFF header (" + std::to_string(bytes.size()) + " bytes)");
  const std::uint8_t* data = bytes.data();
  if (std::memcmp(data, "RIFF", 4) != 0) return fail("not a RIFF file (starts with '" + FourCc(data) + "')");
  if (std::memcmp(data + 8, "WAVE", 4) != 0) return fail("a RIFF file of type '" + FourCc(data + 8) + "', not WAVE");
  // The RIFF size leaves out the first 8 bytes. Adding them in 64 bits can't wrap. From here on
  // riffEnd, not the span's size, is the limit: bytes after it are ignored.
  const std::uint64_t riffEnd = std::uint64_t{Read32(data + 4)} + 8;
  if (riffEnd > bytes.size()) {
    return fail("truncated: the RIFF header says " + std::to_string(riffEnd) + " bytes, the file has " +
                std::to_string(bytes.size()));
  }

  std::optional<Format> format;
  const std::uint8_t* samples = nullptr;
  std::uint32_t sampleBytes = 0;
  std::uint64_t at = 12;
  while (at < riffEnd) {
    if (riffEnd - at < 8) return fail("truncated chunk header at byte " + std::to_string(at));
    const std::string id = FourCc(data + at);
    const std::uint32_t size = Read32(data + at + 4);
    const std::uint64_t body = at + 8;
    // Compared by subtraction: body is at most riffEnd after the check above, so the difference
    // can't wrap, and a huge size is caught.
    if (size > riffEnd - body) {
      return fail("chunk '" + id + "' at byte " + std::to_string(at) + " claims " + std::to_string(size) +
                  " bytes, only " + std::to_string(riffEnd - body) + " remain");
    }
    if (id == "fmt ") {
      if (format) return fail("more than one 'fmt ' chunk");
      Format f;
      if (std::string why = ParseFormat(data + body, size, f); !why.empty()) return fail(why);
      format = f;
    } else if (id == "data") {
      if (!format) return fail("the 'data' chunk comes before the 'fmt ' chunk");
      if (samples) return fail("more than one 'data' chunk");
      samples = data + body;
      sampleBytes = size;
    }
    // Chunks are padded to an even size; a missing pad byte at the very end is tolerated.
    at = body + size + (size & 1u);
  }
  if (!format) return fail("no 'fmt ' chunk");
  if (!samples) return fail("no 'data' chunk");
  const Format& f = *format;
  if (sampleBytes == 0) return fail("the 'data' chunk holds no samples");
  if (sampleBytes % static_cast<std::uint32_t>(f.blockAlign) != 0) {
    return fail("the 'data' chunk's " + std::to_string(sampleBytes) + " bytes are not whole frames of " +
                std::to_string(f.blockAlign) + " bytes");
  }

  // Counts single values, not frames: 400 bytes of 16-bit stereo are 200 values in 100 frames,
  // left interleaved.
  const std::size_t count = sampleBytes / static_cast<std::uint32_t>(f.bits / 8);
  const int rate = static_cast<int>(f.sampleRate);
  if (f.encoding == FORMAT_PCM && f.bits <= 16) {
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i) {
      // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
      // 32512.
      out[i] = f.bits == 8 ? static_cast<std::int16_t>((static_cast<int>(samples[i]) - 128) * 256)
                           : static_cast<std::int16_t>(Read16(samples + 2 * i));
    }
    return AudioClip::FromInt16(std::move(name), rate, f.channels, std::move(out));
  }
  std::vector<float> out(count);
  const std::size_t width = static_cast<std::size_t>(f.bits / 8);
  for (std::size_t i = 0; i < count; ++i) out[i] = ReadFloatSample(samples + i * width, f);
  return AudioClip::FromFloat(std::move(name), rate, f.channels, std::move(out));
}

ClipResult LoadWavFile(const std::filesystem::path& path) {
  std::error_code ec;
  // Some platforms open a folder as a stream and fail only on reading, so it is refused first.
  // With `ec` a missing path doesn't throw here; it goes on to the open error below.
  if (std::filesystem::is_directory(path, ec)) return {nullptr, "WAV '" + path.string() + "': a folder, not a file"};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {nullptr, "WAV '" + path.string() + "': cannot open the file"};
  std::vector<std::uint8_t> bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception& e) {
    return {nullptr, "WAV '" + path.string() + "': read error: " + e.what()};
  }
  if (in.bad()) return {nullptr, "WAV '" + path.string() + "': read error"};
  ClipResult result = ReadWav(bytes, path.stem().string());
  // ReadWav knows only the stem, so the path is added here.
  if (!result.Ok()) result.error += " (file " + path.string() + ")";
  return result;
}

ClipResult LoadWavFile(const std::filesystem::path& path, Log& log) {
  ClipResult result = LoadWavFile(path);
  if (!result.Ok()) log.Error(result.error);
  return result;
}

namespace {
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutText(std::vector<std::uint8_t>& out, const char* four) { out.insert(out.end(), four, four + 4); }
}  // namespace

std::vector<std::uint8_t> EncodeWav(const AudioClip& clip) {
  const bool ints = clip.Format() == AudioClip::SampleFormat::Int16;
  const std::uint32_t bits = ints ? 16 : 32;
  const auto channels = static_cast<std::uint32_t>(clip.Channels());
  const std::uint32_t block = channels * bits / 8;
  const auto dataBytes = static_cast<std::uint32_t>(static_cast<std::uint64_t>(clip.FrameCount()) * block);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes + 1);
  PutText(out, "RIFF");
  // 36 is "WAVE" (4), the fmt chunk (8 + 16) and the data chunk's header (8). 100 mono 16-bit
  // frames give 200 data bytes, a size of 236 and a file of 244 bytes.
  Put32(out, 36 + dataBytes + (dataBytes & 1u));
  PutText(out, "WAVE");
  PutText(out, "fmt ");
  Put32(out, 16);
  Put16(out, ints ? FORMAT_PCM : FORMAT_FLOAT);
  Put16(out, channels);
  Put32(out, static_cast<std::uint32_t>(clip.SampleRate()));
  Put32(out, static_cast<std::uint32_t>(clip.SampleRate()) * block);
  Put16(out, block);
  Put16(out, bits);
  PutText(out, "data");
  Put32(out, dataBytes);
  if (ints) {
    for (std::int16_t v : clip.Int16Samples()) Put16(out, static_cast<std::uint16_t>(v));
  } else {
    for (float v : clip.FloatSamples()) {
      std::uint32_t u;
      // Copies the bit pattern, so floats are stored exactly, values beyond ±1 included.
      std::memcpy(&u, &v, 4);
      Put32(out, u);
    }
  }
  if (dataBytes & 1u) out.push_back(0);
  return out;
}

bool SaveWavFile(const AudioClip& clip, const std::filesystem::path& path, std::string* error) {
  const std::vector<std::uint8_t> bytes = EncodeWav(clip);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the last buffered bytes, so a full disk may show only here; the stream has to
  // be tested after it.
  if (out) out.close();
  if (!out) {
    if (error) *error = "WAV '" + path.string() + "': cannot write the file";
    return false;
  }
  return true;
}

}  // namespace engine
