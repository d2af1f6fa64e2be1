#pragma once
// UTF-8 decoding and encoding for text that comes from files, settings and
// translations. Decoding never fails: every ill-formed part of the input
// becomes one U+FFFD, and decoding always moves forward by at least one byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::text {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;
inline constexpr char32_t MAX_CODEPOINT = 0x10FFFF;

// Decodes the character that starts at `offset` (which must be below
// text.size()) and moves `offset` past it. Ill-formed input (a stray
// continuation byte, an overlong form, a surrogate, a value above U+10FFFF, a
// sequence cut short) gives REPLACEMENT_CHARACTER for its longest ill-formed
// prefix: a sequence cut short by a new lead byte is replaced and the lead
// byte starts the next character. Past the end it gives
// REPLACEMENT_CHARACTER and leaves `offset` at text.size().
char32_t DecodeNext(std::string_view text, std::size_t& offset);

// Every character of `text`, ill-formed parts replaced.
std::u32string DecodeUtf8(std::string_view text);

// True when `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of `codepoint`; surrogates and values above
// U+10FFFF are written as REPLACEMENT_CHARACTER.
void AppendUtf8(std::string& out, char32_t codepoint);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine::text
