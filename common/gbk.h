#pragma once

#include <string_view>

// Walking GBK text by characters: a byte from 0x81 to 0xFE starts a double-byte character whose
// second byte may be any value from 0x40 up, 0x5C ('\') included. So a '\' byte is a separator
// only where it starts a character. ('/' is 0x2F and never a second byte.) GB18030's four-byte
// codes, which hold the characters GBK lacks, are one character too: a lead byte, a digit
// (0x30-0x39), a lead byte and a digit; none of their bytes is '\' or '/'.

// The length of the character that starts at `at` (the layer's own CodeLength, which the
// conversions at its edge walk by too): 4 for a four-byte code, 2 for a lead byte followed by
// another byte, else 1 (a lead byte at the very end stands alone).
std::size_t GbkCharacterLength(std::string_view text, std::size_t at) noexcept;

// Offset of the first byte of the last character, or npos for the empty text.
std::size_t LastGbkCharacterOffset(std::string_view text) noexcept;

// Offset of the last character that is '\', or npos.
std::size_t LastGbkBackslashOffset(std::string_view text) noexcept;

// Whether the last character is '\'.
bool EndsWithGbkBackslash(std::string_view text) noexcept;

// Whether the last character is '\' or '/', the two separators the program accepts.
bool EndsWithSeparator(std::string_view text) noexcept;
