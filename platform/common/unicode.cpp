/*
 * Converts between UTF-8 and UTF-32, one character at a time. The decoder takes the length from
 * the first byte, adds six bits from each further byte and then checks the value; one bad sequence
 * rejects the whole text.
 */
#include "platform/common/unicode.h"

namespace platform {

std::optional<std::u32string> DecodeUtf8(std::string_view utf8) {
  std::u32string characters;
  characters.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const auto first = static_cast<unsigned char>(utf8[at]);
    int length = 0;
    char32_t character = 0;
    char32_t smallest = 0;
    // C0 and C1 could only begin overlong forms, and F5 upwards only values past U+10FFFF, so no
    // branch takes them.
    if (first < 0x80) {
      length = 1;
      character = first;
    } else if (first >= 0xC2 && first <= 0xDF) {
      length = 2;
      character = first & 0x1F;
      smallest = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
      length = 3;
      character = first & 0x0F;
      smallest = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
      length = 4;
      character = first & 0x07;
      smallest = 0x10000;
    } else {
      return std::nullopt;
    }
    // Checked before the loop, which would otherwise read past the end of a text cut off inside a
    // character.
    if (utf8.size() - at < static_cast<std::size_t>(length)) return std::nullopt;
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(utf8[at + i]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      character = character << 6 | (next & 0x3F);
    }
    // E0 80 80 gives 0, below 0x800, so it is overlong; F4 90 80 80 gives 0x110000, past the last
    // character.
    if (character < smallest || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF)) {
      return std::nullopt;
    }
    characters.push_back(character);
    at += length;
  }
  return characters;
}

std::string EncodeUtf8(std::u32string_view characters) {
  std::string utf8;
  utf8.reserve(characters.size() * 3);
  const auto put = [&utf8](unsigned value) { utf8.push_back(static_cast<char>(value)); };
  for (const char32_t c : characters) {
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0 | c >> 6);
      put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+4E2D becomes E4 B8 AD: its top 4 bits, then 6 and 6.
      put(0xE0 | c >> 12);
      put(0x80 | (c >> 6 & 0x3F));
      put(0x80 | (c & 0x3F));
    } else {
      put(0xF0 | c >> 18);
      put(0x80 | (c >> 12 & 0x3F));
      put(0x80 | (c >> 6 & 0x3F));
      put(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

}  // namespace platform
