/*
 * Carries text between GBK bytes and UTF-16 by way of whole code points. GbkToWide splits each
 * decoded character above 0xFFFF into a surrogate pair, and WideToGbk joins the pairs again before
 * encoding. The code_page_936 functions convert one two-byte code through the system's own table
 * and return 0 where it has no mapping.
 */
#include <windows.h>

#include "platform/common/gb18030.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace code_page_936 {

constexpr UINT kCodePage = 936;

// MB_ERR_INVALID_CHARS: a code that the code page doesn't define fails instead of becoming a
// default character.
char32_t DecodePair(unsigned char lead, unsigned char trail) {
  const char code[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t wide[2] = {};
  // The buffer has room for two units so that bytes such as 0x41 0x42, two single-byte characters,
  // give 2 and are refused.
  if (MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, code, 2, wide, 2) != 1) return 0;
  return wide[0];
}

// WC_NO_BEST_FIT_CHARS with the default-character report: no look-alike stands in for a
// character the code page lacks.
unsigned EncodePair(char32_t character) {
  // The cast below would cut 0x1F600 down to 0xF600, a different character.
  if (character > 0xFFFF) return 0;
  const wchar_t wide = static_cast<wchar_t>(character);
  char code[2] = {};
  BOOL used_default = FALSE;
  // A character with a single-byte code, such as an ASCII letter, gives 1 and is refused too.
  if (WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, code, 2, nullptr,
                          &used_default) != 2 ||
      used_default) {
    return 0;
  }
  return static_cast<unsigned char>(code[0]) << 8 | static_cast<unsigned char>(code[1]);
}

}  // namespace code_page_936

std::optional<std::wstring> GbkToWide(std::string_view gbk) {
  const auto characters = DecodeGb18030(gbk);
  if (!characters) return std::nullopt;
  std::wstring wide;
  wide.reserve(characters->size());
  for (const char32_t c : *characters) {
    if (c < 0x10000) {
      wide.push_back(static_cast<wchar_t>(c));
    } else {
      // For U+1F600 the offset is 0xF600: its top ten bits, 0x3D, give 0xD83D and its low ten,
      // 0x200, give 0xDE00.
      wide.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
      wide.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return wide;
}

std::optional<std::string> WideToGbk(std::wstring_view wide) {
  std::u32string characters;
  characters.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    const char32_t unit = wide[at];
    if (unit >= 0xDC00 && unit <= 0xDFFF) return std::nullopt;  // a low surrogate alone
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (at + 1 >= wide.size()) return std::nullopt;
      const char32_t low = wide[at + 1];
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // The reverse: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      characters.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      ++at;
    } else {
      characters.push_back(unit);
    }
  }
  return EncodeGb18030(characters);
}

}  // namespace platform
