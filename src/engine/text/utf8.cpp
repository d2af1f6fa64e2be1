#include "engine/text/utf8.hpp"

namespace engine::text {

char32_t DecodeNext(std::string_view text, std::size_t& offset) {
  if (offset >= text.size()) {
    offset = text.size();
    return REPLACEMENT_CHARACTER;
  }
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (lead < 0x80u) {
    ++offset;
    return lead;
  }
  // The allowed range of the second byte narrows for some lead bytes: this is
  // what rules out overlong forms, surrogates and values above U+10FFFF
  // without decoding them first.
  int length = 0;
  unsigned char secondLow = 0x80u;
  unsigned char secondHigh = 0xBFu;
  char32_t value = 0;
  if (lead >= 0xC2u && lead <= 0xDFu) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0u && lead <= 0xEFu) {
    length = 3;
    value = lead & 0x0Fu;
    if (lead == 0xE0u) secondLow = 0xA0u;   // overlong below U+0800
    if (lead == 0xEDu) secondHigh = 0x9Fu;  // surrogates U+D800 ... U+DFFF
  } else if (lead >= 0xF0u && lead <= 0xF4u) {
    length = 4;
    value = lead & 0x07u;
    if (lead == 0xF0u) secondLow = 0x90u;   // overlong below U+10000
    if (lead == 0xF4u) secondHigh = 0x8Fu;  // above U+10FFFF
  } else {
    // A continuation byte with no lead, C0/C1 (always overlong) or F5 ... FF.
    ++offset;
    return REPLACEMENT_CHARACTER;
  }
  std::size_t at = offset + 1;
  for (int i = 1; i < length; ++i, ++at) {
    if (at >= text.size()) {
      offset = at;
      return REPLACEMENT_CHARACTER;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    const unsigned char low = i == 1 ? secondLow : 0x80u;
    const unsigned char high = i == 1 ? secondHigh : 0xBFu;
    if (byte < low || byte > high) {
      // The bytes read so far are the ill-formed part; this byte starts the next character.
      offset = at;
      return REPLACEMENT_CHARACTER;
    }
    value = (value << 6) | (byte & 0x3Fu);
  }
  offset = at;
  return value;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t offset = 0;
  while (offset < text.size()) out.push_back(DecodeNext(text, offset));
  return out;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t start = offset;
    const char32_t c = DecodeNext(text, offset);
    if (c == REPLACEMENT_CHARACTER) {
      // A real U+FFFD is three bytes EF BF BD; anything else was a replacement.
      if (offset - start != 3 || text.substr(start, 3) != "\xEF\xBF\xBD") return false;
    }
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > MAX_CODEPOINT) c = REPLACEMENT_CHARACTER;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

}  // namespace engine::text
