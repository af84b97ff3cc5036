/*
 * Converts between GB18030 bytes and Unicode characters, and tells whether a text reads the same
 * in code page 936. A two-byte code is resolved in a fixed order: user-defined areas by
 * arithmetic, then the exception table, then the code page 936 functions. A four-byte code becomes
 * a linear index, which a range table maps below U+10000 and a plain offset maps above. The
 * decoding helpers return 0 for no character, and one such code fails the whole text.
 */
#include "platform/common/gb18030.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/text_codec.h"

namespace platform {
namespace {

// A pair that code page 936 can't be asked about, because GB18030's answer is the one given here.
// The table must stay sorted by code for the binary search.
struct TwoByteException {
  std::uint16_t code;
  char32_t character;
};

// A range has no stored end: it runs up to the next entry's linear index, and the last one up to
// kBmpFourByteCodes. Entries must stay in ascending linear order.
struct FourByteRange {
  std::uint32_t linear;  // the first four-byte code's linear index
  char32_t first;        // its character; 0 for codes that stand for nothing
};

#include "platform/common/gb18030_tables.inc"

constexpr char32_t kEuroSign = 0x20AC;
// The last code's index is 31 * 1260 + 35 * 10 + 9 = 39419, so this is the first index past the
// area.
constexpr std::uint32_t kBmpFourByteCodes = 39420;      // 81 30 81 30 up to 84 31 A4 39
constexpr std::uint32_t kSupplementaryLinear = 189000;  // 90 30 81 30 is U+10000
constexpr char32_t kLastCharacter = 0x10FFFF;

bool IsLead(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}
bool IsDigit(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x39;
}
bool IsTrail(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// GBK's user-defined areas: the same private-use points in code page 936 and in GB18030.
char32_t UserDefinedCharacter(unsigned char lead, unsigned char trail) {
  // Rows of 94 characters: AA A1 gives U+E000 and AF FE gives U+E233, just before the next area.
  if (lead >= 0xAA && lead <= 0xAF && trail >= 0xA1)
    return 0xE000 + (lead - 0xAA) * 94 + trail - 0xA1;
  if (lead >= 0xF8 && trail >= 0xA1) return 0xE234 + (lead - 0xF8) * 94 + trail - 0xA1;
  // Rows of 96, because trail 0x7F is skipped: 7E is column 62 and 80 is column 63, hence the
  // larger subtraction above the gap.
  if (lead >= 0xA1 && lead <= 0xA7 && trail <= 0xA0) {
    return 0xE4C6 + (lead - 0xA1) * 96 + trail - (trail < 0x7F ? 0x40 : 0x41);
  }
  return 0;
}

// The inverse of UserDefinedCharacter. U+E505 has index 63 in the third area, so its trail comes
// to 0x7F and moves up to 0x80, giving A1 80.
unsigned UserDefinedCode(char32_t character) {
  if (character >= 0xE000 && character < 0xE234) {
    const unsigned index = character - 0xE000;
    return (0xAA + index / 94) << 8 | (0xA1 + index % 94);
  }
  if (character >= 0xE234 && character < 0xE4C6) {
    const unsigned index = character - 0xE234;
    return (0xF8 + index / 94) << 8 | (0xA1 + index % 94);
  }
  if (character >= 0xE4C6 && character < 0xE766) {
    const unsigned index = character - 0xE4C6;
    const unsigned trail = 0x40 + index % 96;
    return (0xA1 + index / 96) << 8 | (trail < 0x7F ? trail : trail + 1);
  }
  return 0;
}

const TwoByteException* FindException(unsigned code) {
  const auto* found = std::lower_bound(
      std::begin(kTwoByteExceptions), std::end(kTwoByteExceptions), code,
      [](const TwoByteException& entry, unsigned wanted) { return entry.code < wanted; });
  return found != std::end(kTwoByteExceptions) && found->code == code ? found : nullptr;
}

char32_t DecodeTwoBytes(unsigned char lead, unsigned char trail) {
  if (const char32_t user_defined = UserDefinedCharacter(lead, trail)) return user_defined;
  if (const TwoByteException* exception = FindException(lead << 8 | trail)) {
    return exception->character;
  }
  return code_page_936::DecodePair(lead, trail);
}

// Indexes between the two areas stand for nothing, and so do those past U+10FFFF, which lead bytes
// up to 0xFE can still form.
char32_t DecodeFourBytes(std::uint32_t linear) {
  if (linear >= kSupplementaryLinear) {
    const char32_t character = 0x10000 + (linear - kSupplementaryLinear);
    return character <= kLastCharacter ? character : 0;
  }
  if (linear >= kBmpFourByteCodes) return 0;
  // Finds the first range that starts after the index; the one before it holds the index.
  const auto* range = std::upper_bound(
      std::begin(kFourByteRanges), std::end(kFourByteRanges), linear,
      [](std::uint32_t wanted, const FourByteRange& entry) { return wanted < entry.linear; });
  --range;  // the first range starts at 0
  return range->first == 0 ? 0 : range->first + (linear - range->linear);
}

std::uint32_t FourByteLinear(char32_t character) {
  if (character >= 0x10000) return kSupplementaryLinear + (character - 0x10000);
  // The ranges are ordered by index, not by character, so they are scanned. Comparing with the
  // range's first character before subtracting keeps the unsigned difference from wrapping.
  for (std::size_t at = 0; at < std::size(kFourByteRanges); ++at) {
    const FourByteRange& range = kFourByteRanges[at];
    const std::uint32_t end =
        at + 1 < std::size(kFourByteRanges) ? kFourByteRanges[at + 1].linear : kBmpFourByteCodes;
    if (range.first != 0 && character >= range.first &&
        character - range.first < end - range.linear) {
      return range.linear + (character - range.first);
    }
  }
  // Zero can't mean failure here, as it is the index of 81 30 81 30.
  return UINT32_MAX;
}

// The two-byte code of a character, or 0. Code page 936's answer counts only where GB18030 reads
// it back as the same character: 936 gives some private-use points codes that GB18030 gave real
// characters.
unsigned TwoByteCode(char32_t character) {
  if (const unsigned user_defined = UserDefinedCode(character)) return user_defined;
  // The table is sorted by code, so a search by character has to scan it.
  for (const TwoByteException& exception : kTwoByteExceptions) {
    if (exception.character == character) return exception.code;
  }
  const unsigned code = code_page_936::EncodePair(character);
  if (code == 0 || !IsLead(code >> 8) || !IsTrail(code & 0xFF)) return 0;
  return DecodeTwoBytes(code >> 8, code & 0xFF) == character ? code : 0;
}

}  // namespace

std::optional<std::u32string> DecodeGb18030(std::string_view bytes) {
  std::u32string characters;
  characters.reserve(bytes.size());
  const auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
  for (std::size_t at = 0; at < bytes.size();) {
    const unsigned char first = byte(at);
    if (first < 0x80) {
      characters.push_back(first);
      at += 1;
      continue;
    }
    if (first == 0x80) {
      characters.push_back(kEuroSign);
      at += 1;
      continue;
    }
    if (!IsLead(first) || at + 1 >= bytes.size()) return std::nullopt;
    const unsigned char second = byte(at + 1);
    // Stays 0 when the second byte fits neither form or a four-byte code is cut short. A real NUL
    // was already taken by the single-byte branch, so 0 is free to mean failure.
    char32_t character = 0;
    if (IsTrail(second)) {
      character = DecodeTwoBytes(first, second);
      at += 2;
    } else if (IsDigit(second) && at + 3 < bytes.size() && IsLead(byte(at + 2)) &&
               IsDigit(byte(at + 3))) {
      // The bytes are digits of base 126, 10, 126 and 10, so a step of the second byte is worth
      // 126 * 10 = 1260. For 90 30 81 30 that is 15 * 10 * 1260 = 189000.
      const std::uint32_t linear = ((first - 0x81u) * 10 + (second - 0x30u)) * 1260 +
                                   (byte(at + 2) - 0x81u) * 10 + (byte(at + 3) - 0x30u);
      character = DecodeFourBytes(linear);
      at += 4;
    }
    if (character == 0) return std::nullopt;
    characters.push_back(character);
  }
  return characters;
}

std::optional<std::string> EncodeGb18030(std::u32string_view characters) {
  std::string bytes;
  bytes.reserve(characters.size() * 2);
  for (const char32_t character : characters) {
    if (character < 0x80) {
      bytes.push_back(static_cast<char>(character));
    } else if (character == kEuroSign) {
      // Handled before the tables, so the euro sign gets the single byte that DecodeGb18030 also
      // accepts.
      bytes.push_back('\x80');
    } else if (character > kLastCharacter || (character >= 0xD800 && character <= 0xDFFF)) {
      return std::nullopt;
    } else if (const unsigned code = TwoByteCode(character)) {
      bytes.push_back(static_cast<char>(code >> 8));
      bytes.push_back(static_cast<char>(code & 0xFF));
    } else {
      const std::uint32_t linear = FourByteLinear(character);
      if (linear == UINT32_MAX) return std::nullopt;
      // Takes the linear index apart again, with 12600 = 10 * 126 * 10 codes to a lead byte:
      // 189000 gives 15, 0, 0 and 0, which is 90 30 81 30.
      bytes.push_back(static_cast<char>(0x81 + linear / 12600));
      bytes.push_back(static_cast<char>(0x30 + linear / 1260 % 10));
      bytes.push_back(static_cast<char>(0x81 + linear / 10 % 126));
      bytes.push_back(static_cast<char>(0x30 + linear % 10));
    }
  }
  return bytes;
}

bool IsCodePage936Text(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    if (first <= 0x80) {
      at += 1;
      continue;
    }
    if (!IsLead(first) || at + 1 >= bytes.size()) return false;
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    // A four-byte code ends here, since its second byte is a digit below 0x40.
    if (!IsTrail(second)) return false;
    // A pair passes when it lies in a user-defined area, or when GB18030 makes no exception for it
    // and code page 936 has a character there.
    const bool same = UserDefinedCharacter(first, second) != 0 ||
                      (FindException(first << 8 | second) == nullptr &&
                       code_page_936::DecodePair(first, second) != 0);
    if (!same) return false;
    at += 2;
  }
  return true;
}

}  // namespace platform
