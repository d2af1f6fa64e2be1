/*
 * The append methods add little-endian fields to one byte vector and return the object, so a chain
 * of calls reads in file order. Header leaves the RIFF size at 0, so FixRiffSize has to follow the
 * last append. Sizes and fields are not checked against each other, which lets tests write
 * malformed files.
 */
#pragma once
// Builds WAV files byte by byte for the reader's tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace engine::testing {

class WavBytes {
 public:
  std::vector<std::uint8_t> bytes;

  // Copies exactly four bytes, so shorter tags need their padding, as in "fmt ".
  WavBytes& Text(const char* four) {
    bytes.insert(bytes.end(), four, four + 4);
    return *this;
  }
  WavBytes& U16(std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
  }
  WavBytes& U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  WavBytes& F32(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  WavBytes& Raw(std::vector<std::uint8_t> more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  // Patches the RIFF size to the bytes written so far.
  WavBytes& FixRiffSize() {
    // The RIFF size leaves out the tag and the size field themselves: a 52-byte file stores 44.
    const auto size = static_cast<std::uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return *this;
  }

  static WavBytes Header() {
    WavBytes w;
    w.Text("RIFF").U32(0).Text("WAVE");
    return w;
  }
  WavBytes& Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                std::uint16_t blockAlign = 0) {
    // 0 means work it out: two 16-bit channels give 4. Any other value is written as it is.
    if (blockAlign == 0) blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    return Text("fmt ").U32(16).U16(tag).U16(channels).U32(rate).U32(rate * blockAlign).U16(blockAlign).U16(bits);
  }
  // Writes the header only; the caller appends the samples and the pad byte after an odd size.
  WavBytes& DataHeader(std::uint32_t size) { return Text("data").U32(size); }
};

// A whole 16-bit file with the given interleaved samples.
inline std::vector<std::uint8_t> Pcm16File(std::uint16_t channels, std::uint32_t rate,
                                           const std::vector<std::int16_t>& samples) {
  WavBytes w = WavBytes::Header();
  w.Fmt(1, channels, rate, 16).DataHeader(static_cast<std::uint32_t>(samples.size() * 2));
  for (std::int16_t s : samples) w.U16(static_cast<std::uint16_t>(s));
  return w.FixRiffSize().bytes;
}

}  // namespace engine::testing
