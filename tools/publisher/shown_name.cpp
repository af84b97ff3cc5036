/*
 * Names become printable through one byte-wise escaper; bytes beyond ASCII pass it unescaped only
 * after the codec has converted the whole name, so a single bad byte gets them all escaped.
 */
#include "tools/publisher/shown_name.h"

#include <optional>

#include "platform/text_codec.h"

namespace {

std::string Escaped(std::string_view text, bool keep_beyond_ascii) {
  std::string shown;
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    if (value >= 0x20 && value != 0x7f && (keep_beyond_ascii || value < 0x80)) {
      shown += byte;
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      // High nibble first: 0x7f gives '7' (0x7f >> 4), then 'f' (0x7f & 15).
      shown += "\\x";
      shown += kHex[value >> 4];
      shown += kHex[value & 15];
    }
  }
  return shown;
}

}  // namespace

std::string ShownUtf8(std::string_view name) {
  // Valid UTF-8 is what converts to the program's text and back.
  return Escaped(name, platform::Utf8ToGbk(name).has_value());
}

std::string ShownGbk(std::string_view name) {
  if (const std::optional<std::string> utf8 = platform::GbkToUtf8(name)) {
    return Escaped(*utf8, true);
  }
  return Escaped(name, false);
}

std::string ShownBytes(std::string_view name) {
  return Escaped(name, false);
}
