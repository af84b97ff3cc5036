#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The program's texts meet the system here: GBK bytes, with GB18030's codes for what GBK lacks.
// GB18030 keeps every byte sequence of GBK and gives every other Unicode character a code: some
// two-byte codes that code page 936 leaves unmapped or to private use, and four-byte codes
// (lead 81-FE, 30-39, 81-FE, 30-39) for the rest. Code page 936 itself lacks most of that, and
// some systems (Wine among them) have no code page 54936, so the conversion is the layer's own,
// the same on every system; only GBK's plain two-byte codes come from each system's code page 936.
//
// The single byte 0x80 is code page 936's euro sign, which GB18030 writes A2 E3: both read as the
// euro sign, and the euro sign is written 0x80, the byte a program reading code page 936 (the
// console, say) takes for it.
namespace platform {

// The Unicode characters of the bytes, or nothing when a byte sequence stands for none.
std::optional<std::u32string> DecodeGb18030(std::string_view bytes);

// The bytes of the characters, or nothing for a character that has no code (a surrogate, a
// value past U+10FFFF, or one of the private-use points that GB18030-2022 gave up).
std::optional<std::string> EncodeGb18030(std::u32string_view characters);

// Each system's code page 936, for GBK's two-byte codes only (platform/posix, platform/win32).
namespace code_page_936 {

// The character of a two-byte code, or 0 when the code page has none.
char32_t DecodePair(unsigned char lead, unsigned char trail);

// The two-byte code of a character, lead byte first, or 0 when the code page has none.
unsigned EncodePair(char32_t character);

}  // namespace code_page_936
}  // namespace platform
