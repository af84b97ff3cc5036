#include "common/gbk.h"

namespace {

bool IsDigitByte(unsigned char byte) noexcept {
  return byte >= 0x30 && byte <= 0x39;
}

}  // namespace

std::size_t GbkCharacterLength(std::string_view text, std::size_t at) noexcept {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (!IsGbkLeadByte(byte(at)) || at + 1 >= text.size()) return 1;
  const bool four_bytes = at + 3 < text.size() && IsDigitByte(byte(at + 1)) &&
                          IsGbkLeadByte(byte(at + 2)) && IsDigitByte(byte(at + 3));
  return four_bytes ? 4 : 2;
}

std::size_t LastGbkCharacterOffset(std::string_view text) noexcept {
  std::size_t last = std::string_view::npos;
  for (std::size_t at = 0; at < text.size(); at += GbkCharacterLength(text, at)) last = at;
  return last;
}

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
