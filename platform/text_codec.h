#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Walking the program's texts by characters: how many bytes the code that starts at `at` takes:
// four for lead, digit, lead, digit (a lead byte is 81-FE, a digit 30-39), two for any other lead
// byte with a byte after it, else one (a lead byte at the very end stands alone). Whether the
// code stands for a character is not asked.
constexpr std::size_t CodeLength(std::string_view bytes, std::size_t at) noexcept {
  const auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto lead = [&byte](std::size_t i) { return byte(i) >= 0x81 && byte(i) <= 0xFE; };
  const auto digit = [&byte](std::size_t i) { return byte(i) >= 0x30 && byte(i) <= 0x39; };
  if (!lead(at) || at + 1 >= bytes.size()) return 1;
  const bool four = at + 3 < bytes.size() && digit(at + 1) && lead(at + 2) && digit(at + 3);
  return four ? 4 : 2;
}

// Conversions between the program's texts (GBK bytes, with GB18030's codes for every character
// GBK lacks) and UTF-8: the text of the Linux toolkit and file system at the layer's edge, and of
// tools and tests on every system. Nothing comes back for bytes that stand for no character, or
// for a character without a code.
std::optional<std::string> GbkToUtf8(std::string_view gbk);
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// Whether a program that reads the bytes in code page 936 (the command interpreter of a Chinese
// system, an ANSI program) reads the same characters: ASCII, 0x80 and the two-byte codes that
// 936 maps as GB18030 does; no four-byte code.
bool IsCodePage936Text(std::string_view bytes);

}  // namespace platform
