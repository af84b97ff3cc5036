/*
 * Finds the last character or separator of GBK text by stepping from offset 0 in whole characters.
 * A scan back from the end couldn't tell a '\' from the second half of a double-byte character, so
 * each query takes time linear in the text.
 */
#include "common/gbk.h"

#include "platform/text_codec.h"

std::size_t GbkCharacterLength(std::string_view text, std::size_t at) noexcept {
  return platform::CodeLength(text, at);
}

std::size_t LastGbkCharacterOffset(std::string_view text) noexcept {
  std::size_t last = std::string_view::npos;
  for (std::size_t at = 0; at < text.size(); at += GbkCharacterLength(text, at)) last = at;
  return last;
}

// For the bytes 0x81 0x5C 0x5C the walk stops at 0 and 2 and returns 2; for 0x81 0x5C alone it
// returns npos.
std::size_t LastGbkBackslashOffset(std::string_view text) noexcept {
  std::size_t last = std::string_view::npos;
  for (std::size_t at = 0; at < text.size(); at += GbkCharacterLength(text, at)) {
    if (text[at] == '\\') last = at;
  }
  return last;
}

bool EndsWithGbkBackslash(std::string_view text) noexcept {
  const std::size_t last = LastGbkCharacterOffset(text);
  return last != std::string_view::npos && text[last] == '\\';
}

bool EndsWithSeparator(std::string_view text) noexcept {
  const std::size_t last = LastGbkCharacterOffset(text);
  return last != std::string_view::npos && (text[last] == '\\' || text[last] == '/');
}
