#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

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
