/*
 * Checks decoding, validation and encoding of UTF-8. A table gives whole strings with their
 * expected code points, a sweep over byte pairs checks that stepping through text makes progress,
 * and round trips cover the encoder. Bad input is never an error here: it turns into replacement
 * characters.
 */
#include "engine/text/utf8.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace engine::text {
namespace {

constexpr char32_t R = REPLACEMENT_CHARACTER;

// The bytes are a std::string so that a case can hold a NUL, given with an explicit length. The
// name also becomes part of the test's name, so it must stay unique once its punctuation is
// replaced.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u32string expected;
};

class DecodeTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTable, DecodesAsExpected) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.name;
  // Validity is derived from the expected text: a replacement character there means bad input,
  // unless the input itself spells one out as EF BF BD. A case should therefore not mix a real one
  // with bad bytes, as it would be taken for well formed.
  const bool wellFormed =
      c.expected.find(R) == std::u32string::npos || c.bytes.find("\xEF\xBF\xBD") != std::string::npos;
  EXPECT_EQ(IsValidUtf8(c.bytes), wellFormed) << c.name;
}

// A sequence that starts well but is cut short becomes one replacement, so E6 BC gives one. Where
// the second byte cannot follow the lead, each byte is replaced alone: E0 80 AF gives three, since
// 80 after E0 would be overlong, and ED A0 80 gives three because it would be a surrogate. Some
// literals are split so that a following "a" or "b" is not read as part of the hexadecimal escape.
INSTANTIATE_TEST_SUITE_P(Utf8, DecodeTable,
                         testing::Values(DecodeCase{"empty", "", U""}, DecodeCase{"ascii", "Hola\n", U"Hola\n"},
                                         DecodeCase{"nul kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
                                         DecodeCase{"two bytes", "\xC4\x9F\xC4\xB1", U"ğı"},
                                         DecodeCase{"three bytes", "\xE6\xBC\xA2\xE5\xAD\x97", U"漢字"},
                                         DecodeCase{"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
                                         DecodeCase{"largest", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
                                         DecodeCase{"real replacement character", "\xEF\xBF\xBD", U"\uFFFD"},
                                         DecodeCase{"lone continuation",
                                                    "a\x80"
                                                    "b",
                                                    {U'a', R, U'b'}},
                                         DecodeCase{"continuations each replaced", "\x80\xBF", {R, R}},
                                         DecodeCase{"overlong slash C0", "\xC0\xAF", {R, R}},
                                         DecodeCase{"overlong C1", "\xC1\xBF", {R, R}},
                                         DecodeCase{"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
                                         DecodeCase{"overlong four bytes", "\xF0\x80\x80\xAF", {R, R, R, R}},
                                         DecodeCase{"surrogate high", "\xED\xA0\x80", {R, R, R}},
                                         DecodeCase{"surrogate low", "\xED\xBF\xBF", {R, R, R}},
                                         DecodeCase{"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
                                         DecodeCase{"F5 lead", "\xF5\x80", {R, R}},
                                         DecodeCase{"FF byte",
                                                    "\xFF"
                                                    "a",
                                                    {R, U'a'}},
                                         DecodeCase{"truncated at end two", "a\xC4", {U'a', R}},
                                         DecodeCase{"truncated at end three", "\xE6\xBC", {R}},
                                         DecodeCase{"truncated at end four", "\xF0\x9F\x98", {R}},
                                         DecodeCase{"truncated before ascii",
                                                    "\xE6\xBC"
                                                    "a",
                                                    {R, U'a'}},
                                         DecodeCase{"truncated before a new lead", "\xE6\xC4\x9F", {R, U'ğ'}},
                                         DecodeCase{"mixed", "A\xD0\x96\xFF\xE3\x81\x8B", {U'A', U'Ж', R, U'か'}}),
                         [](const testing::TestParamInfo<DecodeCase>& param) {
                           // GoogleTest accepts only letters, digits and underscores in parameter
                           // names, so "nul kept" becomes "nul_kept". The cast in the loop matters
                           // because isalnum is undefined for negative values.
                           std::string n = param.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(Utf8, DecodeNextAlwaysMovesForwardAndStopsAtTheEnd) {
  // Every byte value, alone and as a lead byte followed by every other.
  for (int a = 0; a < 256; ++a) {
    // Steps of 17 give 16 second bytes from 0x00 to 0xFF, among them the continuation bytes 0x88,
    // 0x99, 0xAA and 0xBB. That makes 4096 strings in all.
    for (int b = 0; b < 256; b += 17) {
      const std::string s{static_cast<char>(a), static_cast<char>(b)};
      std::size_t offset = 0;
      int steps = 0;
      while (offset < s.size()) {
        const std::size_t before = offset;
        const char32_t c = DecodeNext(s, offset);
        // A decoder that stood still on some byte would loop here forever, so this has to be an
        // assertion that ends the test.
        ASSERT_GT(offset, before);
        ASSERT_LE(offset, s.size());
        // Whatever the bytes, the result is a code point that can be encoded again: within the
        // Unicode range and not a surrogate.
        ASSERT_TRUE(c <= MAX_CODEPOINT && !(c >= 0xD800 && c <= 0xDFFF));
        ++steps;
      }
      ASSERT_LE(steps, 2);
    }
  }
  std::size_t past = 3;
  // An offset beyond the end yields a replacement character and is pulled back to the size, here
  // from 3 to 2. This is the one case where the offset does not grow.
  EXPECT_EQ(DecodeNext("ab", past), R);
  EXPECT_EQ(past, 2u);
}

TEST(Utf8, EncodeRoundTripsAndReplacesWhatCannotBeEncoded) {
  const std::u32string text = U"Ğğİış ąęłńóśźż Жж 漢字かな한글 \U0001F600";
  EXPECT_EQ(DecodeUtf8(EncodeUtf8(text)), text);
  EXPECT_TRUE(IsValidUtf8(EncodeUtf8(text)));
  // A surrogate and a value just above the largest code point, with a letter between them to show
  // that each is replaced alone and its neighbour is kept.
  const std::u32string bad{0xD800, U'a', 0x110000};
  EXPECT_EQ(DecodeUtf8(EncodeUtf8(bad)), (std::u32string{R, U'a', R}));
  // The boundaries of each encoded length.
  for (char32_t c : {0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u}) {
    const std::string e = EncodeUtf8(std::u32string(1, c));
    EXPECT_EQ(DecodeUtf8(e), std::u32string(1, c)) << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace engine::text
