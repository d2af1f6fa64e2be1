/*
 * Checks reading and writing of WAV data, mostly on files assembled in memory with WavBytes. Good
 * files are compared with known sample values, and a table of malformed ones is run through one
 * parameterized test that looks for a fitting message. Truncated and randomly damaged copies then
 * check that ReadWav returns either a clip or an error for them. The last tests go through real
 * files in a temporary folder, using SaveWavFile and LoadWavFile.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/audio/wav_bytes.hpp"
#include "engine/audio/wav_reader.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/headless/headless_runner.hpp"

namespace engine {
namespace {

using testing::Pcm16File;
using testing::WavBytes;

TEST(WavReaderTest, Reads16BitStereoAsStoredIntegers) {
  const auto bytes = Pcm16File(2, 22050, {0, 32767, -32768, 16384, 100, -100});
  ClipResult r = ReadWav(bytes, "knock");
  ASSERT_TRUE(r.Ok()) << r.error;
  const AudioClip& c = *r.clip;
  EXPECT_EQ(c.Name(), "knock");
  EXPECT_EQ(c.SampleRate(), 22050);
  EXPECT_EQ(c.Channels(), 2);
  EXPECT_EQ(c.Format(), AudioClip::SampleFormat::Int16);
  EXPECT_EQ(c.FrameCount(), 3);
  EXPECT_DOUBLE_EQ(c.Length(), 3.0 / 22050.0);
  // Samples are divided by 32768, so -32768 reads as exactly -1 while 32767 stays just below 1.
  EXPECT_FLOAT_EQ(c.Sample(0, 1), 32767.0f / 32768.0f);
  EXPECT_FLOAT_EQ(c.Sample(1, 0), -1.0f);
  EXPECT_FLOAT_EQ(c.Sample(1, 1), 0.5f);
  // The stored integers are interleaved, so index 4 is the first channel of frame 2.
  EXPECT_EQ(c.Int16Samples()[4], 100);
  EXPECT_FLOAT_EQ(c.Sample(3, 0), 0.0f) << "outside the clip reads as silence";
}

TEST(WavReaderTest, Reads8BitFloatAnd24BitAndSkipsUnknownChunks) {
  {  // 8-bit unsigned, mono, with a LIST chunk of odd size (padded) before the data.
    WavBytes w = WavBytes::Header();
    // The size says 3 although four bytes follow, because a pad byte is not counted. A reader that
    // did not skip it would look for the next chunk one byte too early.
    w.Fmt(1, 1, 8000, 8).Text("LIST").U32(3).Raw({'a', 'b', 'c', 0});
    w.DataHeader(3).Raw({128, 255, 0}).Raw({0});  // pad byte for the odd data size
    ClipResult r = ReadWav(w.FixRiffSize().bytes, "u8");
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.clip->FrameCount(), 3);
    EXPECT_FLOAT_EQ(r.clip->Sample(0, 0), 0.0f);
    // 8-bit samples are centred on 128: (255 - 128) / 128 is 127/128, and 0 gives -1.
    EXPECT_FLOAT_EQ(r.clip->Sample(1, 0), 127.0f / 128.0f);
    EXPECT_FLOAT_EQ(r.clip->Sample(2, 0), -1.0f);
  }
  {  // 32-bit float, with a NaN that is repaired to silence.
    WavBytes w = WavBytes::Header();
    w.Fmt(3, 1, 48000, 32).DataHeader(12).F32(0.25f).F32(std::numeric_limits<float>::quiet_NaN()).F32(-1.5f);
    ClipResult r = ReadWav(w.FixRiffSize().bytes, "f32");
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_EQ(r.clip->Format(), AudioClip::SampleFormat::Float32);
    EXPECT_FLOAT_EQ(r.clip->Sample(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(r.clip->Sample(1, 0), 0.0f);
    // Float samples beyond 1 are kept as they are, not clamped.
    EXPECT_FLOAT_EQ(r.clip->Sample(2, 0), -1.5f);
    EXPECT_EQ(r.clip->RepairedSamples(), 1);
  }
  {  // 24-bit integer in the extensible format.
    WavBytes w = WavBytes::Header();
    // The extensible 'fmt ' chunk has 40 bytes: the usual 16, a 2-byte extension size and the 22
    // bytes of the extension.
    w.Text("fmt ").U32(40).U16(0xFFFE).U16(1).U32(44100).U32(44100 * 3).U16(3).U16(24);
    // The sub-format begins with the encoding tag, here 1. Its other 14 bytes are zero, so the
    // reader has to accept it by that tag.
    w.U16(22).U16(24).U32(4).U16(1).Raw(std::vector<std::uint8_t>(14, 0));  // sub-format PCM
    // The low byte comes first: 0x400000 / 0x800000 is 0.5, and 0xC00000 has its sign bit set and
    // gives -0.5.
    w.DataHeader(6).Raw({0x00, 0x00, 0x40, 0x00, 0x00, 0xC0});              // +0.5, -0.5
    ClipResult r = ReadWav(w.FixRiffSize().bytes, "s24");
    ASSERT_TRUE(r.Ok()) << r.error;
    EXPECT_FLOAT_EQ(r.clip->Sample(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(r.clip->Sample(1, 0), -0.5f);
  }
}

struct BadWav {
  const char* name;
  std::vector<std::uint8_t> bytes;
  const char* expected;  // part of the error message
};

std::vector<BadWav> BadWavs() {
  std::vector<BadWav> cases;
  cases.push_back({"empty", {}, "too short"});
  cases.push_back({"not_riff", WavBytes().Text("RIFX").U32(4).Text("WAVE").bytes, "not a RIFF file"});
  cases.push_back({"not_wave", WavBytes().Text("RIFF").U32(4).Text("AVI ").bytes, "not WAVE"});
  {
    // The whole file has 52 bytes and a RIFF size of 44. Cutting three bytes afterwards leaves
    // that size claiming more than is there.
    auto whole = Pcm16File(1, 8000, {1, 2, 3, 4});
    whole.resize(whole.size() - 3);
    cases.push_back({"truncated_file", whole, "truncated"});
  }
  {
    WavBytes w = WavBytes::Header();
    // The RIFF size is right and only the data chunk lies: it claims 400 bytes and has four.
    w.Fmt(1, 1, 8000, 16).DataHeader(400).U16(1).U16(2);
    cases.push_back({"data_larger_than_file", w.FixRiffSize().bytes, "claims 400 bytes"});
  }
  {
    WavBytes w = WavBytes::Header();
    // The block size is given because zero channels would make the derived one 0 as well.
    w.Fmt(1, 0, 8000, 16, 2).DataHeader(2).U16(0);
    cases.push_back({"zero_channels", w.FixRiffSize().bytes, "zero channels"});
  }
  {
    WavBytes w = WavBytes::Header();
    w.Fmt(1, 6, 8000, 16).DataHeader(12).Raw(std::vector<std::uint8_t>(12, 0));
    cases.push_back({"six_channels", w.FixRiffSize().bytes, "6 channels"});
  }
  {
    WavBytes w = WavBytes::Header();
    w.Fmt(1, 1, 0, 16).DataHeader(2).U16(0);
    cases.push_back({"zero_rate", w.FixRiffSize().bytes, "sample rate 0"});
  }
  {
    WavBytes w = WavBytes::Header();
    // The derived block size is 4 / 8, which is 0 in integers, yet the message has to be about the
    // encoding.
    w.Fmt(2, 1, 8000, 4).DataHeader(2).U16(0);
    cases.push_back({"adpcm", w.FixRiffSize().bytes, "encoding 2"});
  }
  {
    WavBytes w = WavBytes::Header();
    w.Fmt(1, 1, 8000, 12).DataHeader(2).U16(0);
    cases.push_back({"twelve_bits", w.FixRiffSize().bytes, "12-bit"});
  }
  {
    WavBytes w = WavBytes::Header();
    // Two 16-bit channels need 4 bytes a frame, so a block size of 2 contradicts the other fields.
    w.Fmt(1, 2, 8000, 16, 2).DataHeader(4).U32(0);
    cases.push_back({"wrong_block_size", w.FixRiffSize().bytes, "block size 2"});
  }
  {
    WavBytes w = WavBytes::Header();
    // Six bytes at 4 a frame make one and a half frames.
    w.Fmt(1, 2, 8000, 16).DataHeader(6).U16(1).U16(2).U16(3);
    cases.push_back({"partial_frame", w.FixRiffSize().bytes, "not whole frames"});
  }
  {
    WavBytes w = WavBytes::Header();
    w.Text("fmt ").U32(8).U32(0).U32(0);
    cases.push_back({"short_fmt", w.FixRiffSize().bytes, "at least 16"});
  }
  {
    WavBytes w = WavBytes::Header();
    // Both chunks are sound in themselves; only their order is wrong.
    w.DataHeader(2).U16(0).Fmt(1, 1, 8000, 16);
    cases.push_back({"data_before_fmt", w.FixRiffSize().bytes, "before the 'fmt ' chunk"});
  }
  {
    WavBytes w = WavBytes::Header();
    w.Fmt(1, 1, 8000, 16);
    cases.push_back({"no_data", w.FixRiffSize().bytes, "no 'data' chunk"});
  }
  {
    WavBytes w = WavBytes::Header();
    w.Fmt(1, 1, 8000, 16).DataHeader(0);
    cases.push_back({"empty_data", w.FixRiffSize().bytes, "holds no samples"});
  }
  {
    WavBytes w = WavBytes::Header();
    // A chunk header takes eight bytes, and only two are left.
    w.Fmt(1, 1, 8000, 16).Raw({'d', 'a'});
    cases.push_back({"cut_chunk_header", w.FixRiffSize().bytes, "truncated chunk header"});
  }
  return cases;
}

class BadWavTest : public ::testing::TestWithParam<BadWav> {};

TEST_P(BadWavTest, IsRefusedWithAClearReason) {
  const BadWav& c = GetParam();
  ClipResult r = ReadWav(c.bytes, "bad");
  EXPECT_FALSE(r.Ok());
  // A refused file has no clip, so callers must check Ok() before using it.
  EXPECT_EQ(r.clip, nullptr);
  EXPECT_NE(r.error.find(c.expected), std::string::npos) << "error was: " << r.error;
  EXPECT_NE(r.error.find("'bad'"), std::string::npos) << "the error names the clip: " << r.error;
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, BadWavTest, ::testing::ValuesIn(BadWavs()),
                         [](const auto& p) { return std::string(p.param.name); });

// Every prefix of a good file is refused without reading past its end (the
// sanitizer builds catch a stray read).
TEST(WavReaderTest, EveryTruncationIsRefused) {
  const auto whole = Pcm16File(2, 8000, {1, 2, 3, 4, 5, 6});
  // Starts with the empty file and stops one byte short of the whole, which is checked to load
  // below.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(ReadWav(cut, "cut").Ok()) << n << " bytes";
  }
  EXPECT_TRUE(ReadWav(whole, "whole").Ok());
}

// Seeded random damage to the header and chunk sizes of good files: each
// result is a clip or an error, never a crash or a read past the bytes (the
// sanitizer builds watch).
TEST(WavReaderTest, DamagedFilesGiveAClipOrAnError) {
  std::vector<std::vector<std::uint8_t>> goods;
  goods.push_back(Pcm16File(2, 44100, {1, -1, 2, -2, 3, -3, 4, -4}));
  {
    WavBytes w = WavBytes::Header();
    w.Fmt(3, 1, 48000, 32).Text("LIST").U32(1).Raw({7, 0}).DataHeader(8).F32(0.5f).F32(-0.5f);
    goods.push_back(w.FixRiffSize().bytes);
  }
  // A small generator with a fixed start repeats the same damage on every run. The low bits of
  // such a generator are weak, so the shift keeps the upper 31.
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  };
  int clips = 0;
  int errors = 0;
  for (int round = 0; round < 4000; ++round) {
    std::vector<std::uint8_t> bytes = goods[static_cast<std::size_t>(round) % goods.size()];
    const int damage = 1 + static_cast<int>(next() % 4);
    for (int d = 0; d < damage; ++d) {
      // Damage stays within the first 48 bytes. In the 16-bit file these are the 44 header bytes
      // and the first two frames' worth of one channel pair each byte-wise, so most hits land on
      // fields the reader interprets.
      const std::size_t at = next() % std::min<std::size_t>(bytes.size(), 48);
      // About a third of the hits write 0xFF, which turns sizes and counts into very large ones.
      bytes[at] = static_cast<std::uint8_t>(next() % 3 == 0 ? 0xFF : next());
    }
    // About one round in five also cuts the file, possibly down to nothing.
    if (next() % 5 == 0) bytes.resize(next() % bytes.size());
    ClipResult r = ReadWav(bytes, "damaged");
    if (r.Ok()) {
      ++clips;
      EXPECT_TRUE(r.error.empty());
      EXPECT_GE(r.clip->FrameCount(), 1);
      EXPECT_LE(r.clip->Channels(), 2);
    } else {
      ++errors;
      EXPECT_FALSE(r.error.empty());
    }
  }
  // Both counts must be above zero, or the rounds would have exercised only one of the two
  // outcomes.
  EXPECT_GT(errors, 0);
  EXPECT_GT(clips, 0) << "some damage (to sample bytes or unread fields) leaves a readable file";
}

// Written clips read back sample for sample, in both storage formats.
TEST(WavReaderTest, WrittenClipsReadBackTheSame) {
  TemporaryFolder folder("audio-wav");
  const std::vector<ClipResult> clips = {
      AudioClip::FromInt16("mono16", 22050, 1, {0, 1, -1, 32767, -32768}),
      AudioClip::FromInt16("stereo16", 44100, 2, {5, -5, 300, -300, 7000, -7000}),
      AudioClip::FromFloat("float", 48000, 2, {0.0f, 1.5f, -0.25f, 1e-7f}),
  };
  for (const ClipResult& c : clips) {
    ASSERT_TRUE(c.Ok()) << c.error;
    // The file is named after the clip because loading takes the clip's name from the file name
    // without its extension, and the names are compared below.
    const auto path = folder.Path() / (c.clip->Name() + ".wav");
    std::string error;
    ASSERT_TRUE(SaveWavFile(*c.clip, path, &error)) << error;
    ClipResult back = LoadWavFile(path);
    ASSERT_TRUE(back.Ok()) << back.error;
    EXPECT_EQ(back.clip->Name(), c.clip->Name());
    EXPECT_EQ(back.clip->SampleRate(), c.clip->SampleRate());
    EXPECT_EQ(back.clip->Channels(), c.clip->Channels());
    EXPECT_EQ(back.clip->Format(), c.clip->Format());
    ASSERT_EQ(back.clip->FrameCount(), c.clip->FrameCount());
    for (std::int64_t f = 0; f < c.clip->FrameCount(); ++f) {
      for (int ch = 0; ch < c.clip->Channels(); ++ch) {
        // Compared exactly, since each format is stored without conversion; 1.5 and 1e-7 would
        // show any clamping or rounding to 16 bits.
        EXPECT_EQ(back.clip->Sample(f, ch), c.clip->Sample(f, ch)) << c.clip->Name() << " " << f << "/" << ch;
      }
    }
  }
  std::string error;
  // The parent folders do not exist, and saving reports that instead of creating them.
  EXPECT_FALSE(SaveWavFile(*clips[0].clip, folder.Path() / "no" / "such" / "folder.wav", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST(WavReaderTest, LoadsFilesByPathAndLogsFailures) {
  TemporaryFolder folder("audio-wav");
  const auto good = folder.Path() / "drop.wav";
  {
    const auto bytes = Pcm16File(1, 16000, {0, 1000, -1000});
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is loaded.
    std::ofstream(good, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ClipResult r = LoadWavFile(good);
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.clip->Name(), "drop");
  EXPECT_EQ(r.clip->FrameCount(), 3);

  Log log;
  log.SetStderr(false);
  // Capturing starts before the failing load so that its error is counted.
  auto capture = log.Capture();
  ClipResult missing = LoadWavFile(folder.Path() / "none.wav", log);
  EXPECT_FALSE(missing.Ok());
  EXPECT_NE(missing.error.find("cannot open"), std::string::npos) << missing.error;
  // Counted before the folder is tried below, so the one error belongs to the missing file.
  EXPECT_EQ(capture->Count(LogLevel::Error), 1u);
  EXPECT_FALSE(LoadWavFile(folder.Path(), log).Ok()) << "a folder is not a WAV file";
}

}  // namespace
}  // namespace engine
