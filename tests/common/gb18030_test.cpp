// The layer's GB18030 codec against two independent readers, for every Unicode scalar value, on
// Linux and under Wine (where GBK's plain two-byte codes come from Wine's code page 936 instead of
// glibc's): the build machine's iconv (glibc 2.36's GB18030, read in that form from a later
// glibc's too: kKeptCodes) both ways, and Python's own codec
// (CPython's, which follows the standard before its 2005 and 2022 changes) for writing, with the
// characters those changes moved listed.
#include "platform/common/gb18030.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/unicode.h"
#include "tests/support/host_command.h"
#include "tests/support/temporary_folder.h"

namespace {

constexpr char32_t kLastCharacter = 0x10FFFF;
constexpr char32_t kEuroSign = 0x20AC;

bool IsSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// iconv's GB18030 bytes for every scalar value, empty for one it can't write. Each character is
// converted on a line of its own with -c (unwritable characters are left out), so line k belongs
// to character k: no GB18030 code holds the byte 0x0A. The line feed itself is left out.
std::vector<std::string> IconvEncodings() {
  const test_support::TemporaryFolder folder;
  const auto input = folder.Path() / "characters.txt";
  const auto output = folder.Path() / "gb18030.txt";
  {
    std::ofstream file(input, std::ios::binary);
    for (char32_t c = 0; c <= kLastCharacter; ++c) {
      if (!IsSurrogate(c) && c != '\n') file << platform::EncodeUtf8(std::u32string(1, c));
      file << '\n';
    }
  }
  test_support::RunHostCommand({"iconv", "-c", "-f", "UTF-8", "-t", "GB18030", "-o",
                                test_support::HostPath(output), test_support::HostPath(input)},
                               test_support::StandardError::kDropped);
  std::ifstream file(output, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Python's GB18030 bytes, in the same form.
std::vector<std::string> PythonEncodings() {
  const test_support::TemporaryFolder folder;
  const auto output = folder.Path() / "gb18030.txt";
  test_support::RunHostCommand({"python3", GB18030_PYTHON, test_support::HostPath(output)},
                               test_support::StandardError::kDropped);
  std::ifstream file(output, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Six ideographs of the supplementary planes that Debian 12's glibc (2.36), like this codec, writes
// with the two-byte codes GBK gave their private-use stand-ins. Later glibc follows the 2022
// edition to the letter: the two-byte codes stay the private-use points', the ideographs get
// four-byte codes.
struct KeptCode {
  char32_t ideograph;
  char32_t private_use;
  const char* code;
};
constexpr KeptCode kKeptCodes[] = {{0x20087, 0xE816, "\xFE\x51"}, {0x20089, 0xE817, "\xFE\x52"},
                                   {0x200CC, 0xE818, "\xFE\x53"}, {0x215D7, 0xE831, "\xFE\x6C"},
                                   {0x2298F, 0xE83B, "\xFE\x76"}, {0x241FE, 0xE855, "\xFE\x91"}};

// Private-use points that glibc 2.36, like this codec, can't write; the 2022 edition, and later
// glibc, gives them the four-byte codes of the vertical forms and ideographs that took two-byte
// codes. (A name holding one of them can't be installed yet.)
constexpr char32_t kPrivateUseGivenFourByteCodes[] = {
    0xE78D, 0xE78E, 0xE78F, 0xE790, 0xE791, 0xE792, 0xE793, 0xE794, 0xE795,
    0xE796, 0xE81E, 0xE826, 0xE82B, 0xE82C, 0xE832, 0xE843, 0xE854, 0xE864};

// iconv's table in the form this codec follows, glibc 2.36's: where the machine's iconv follows the
// 2022 edition (Debian 13's glibc 2.41), the six codes go back to the ideographs and the four-byte
// codes of the private-use points are left out. Any other difference stands.
std::vector<std::string> InGlibc236Form(std::vector<std::string> lines) {
  if (lines.size() != kLastCharacter + 1) return lines;
  for (const char32_t c : kPrivateUseGivenFourByteCodes) {
    if (lines[c].size() == 4) lines[c].clear();
  }
  for (const KeptCode& kept : kKeptCodes) {
    if (lines[kept.private_use] == kept.code) {
      lines[kept.ideograph] = kept.code;
      lines[kept.private_use].clear();
    }
  }
  return lines;
}

const std::vector<std::string>& Reference() {
  static const std::vector<std::string> lines = InGlibc236Form(IconvEncodings());
  return lines;
}

std::string Hex(const std::optional<std::string>& bytes) {
  if (!bytes) return "none";
  std::string hex;
  for (const char b : *bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[static_cast<unsigned char>(b) >> 4];
    hex += kDigits[static_cast<unsigned char>(b) & 15];
  }
  return hex;
}

TEST(Gb18030, WritesEveryCharacterAsIconvDoesAndReadsItBack) {
  const std::vector<std::string>& reference = Reference();
  ASSERT_EQ(reference.size(), kLastCharacter + 1) << "iconv gave no table";
  int mismatches = 0;
  for (char32_t c = 1; c <= kLastCharacter && mismatches < 20; ++c) {
    if (c == '\n') continue;
    const std::optional<std::string> ours = platform::EncodeGb18030(std::u32string(1, c));
    std::optional<std::string> expected;
    if (!reference[c].empty()) expected = reference[c];
    // The euro sign keeps code page 936's byte, which GB18030 writes A2 E3.
    if (c == kEuroSign) expected = "\x80";
    if (ours != expected) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << ": ours " << Hex(ours)
                    << ", iconv " << Hex(expected);
      continue;
    }
    if (ours && platform::DecodeGb18030(*ours) != std::u32string(1, c)) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << " doesn't read back";
    }
  }
}

// What the standard's 2005 and 2022 editions changed, where Python's codec keeps the earlier
// codes: U+1E3F and U+E7C7 traded codes (2005); ten vertical forms (U+FE10-FE19) and eight
// ideographs (U+9FB4-9FBB) took two-byte codes that had been private use, and six ideographs of
// the supplementary planes took theirs (2022), while the private-use points that held those codes
// lost them.
bool MovedByLaterEditions(char32_t c) {
  static const std::vector<char32_t> moved = {
      0x1E3F, 0xE7C7, 0xE78D, 0xE78E, 0xE78F,  0xE790,  0xE791,  0xE792,  0xE793,  0xE794, 0xE795,
      0xE796, 0xE816, 0xE817, 0xE818, 0xE81E,  0xE826,  0xE82B,  0xE82C,  0xE831,  0xE832, 0xE83B,
      0xE843, 0xE854, 0xE855, 0xE864, 0x20087, 0x20089, 0x200CC, 0x215D7, 0x2298F, 0x241FE};
  return (c >= 0x9FB4 && c <= 0x9FBB) || (c >= 0xFE10 && c <= 0xFE19) ||
         std::find(moved.begin(), moved.end(), c) != moved.end();
}

// Every character as Python writes it, but those the later editions moved, which Python must
// write otherwise (or the list above is stale). The euro sign keeps code page 936's byte.
TEST(Gb18030, WritesEveryCharacterAsPythonDoesButWhatLaterEditionsMoved) {
  const std::vector<std::string> python = PythonEncodings();
  ASSERT_EQ(python.size(), kLastCharacter + 1) << "Python gave no table";
  int mismatches = 0;
  for (char32_t c = 1; c <= kLastCharacter && mismatches < 20; ++c) {
    if (c == '\n' || c == kEuroSign) continue;
    const std::optional<std::string> ours = platform::EncodeGb18030(std::u32string(1, c));
    const std::string written = ours.value_or("");
    if ((written == python[c]) == MovedByLaterEditions(c)) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << ": ours " << Hex(ours)
                    << ", Python "
                    << Hex(python[c].empty() ? std::nullopt : std::optional(python[c]))
                    << (MovedByLaterEditions(c) ? " (listed as moved)" : "");
    }
  }
  EXPECT_EQ(platform::EncodeGb18030(U"\u20AC"), "\x80");
}

// Every two-byte code and every four-byte code of the Basic Multilingual Plane, and the edges of
// the supplementary planes' codes: what iconv writes for a character is read as that character,
// and a code iconv writes for no character is read as none.
TEST(Gb18030, ReadsEveryCodeAsIconvDoes) {
  const std::vector<std::string>& reference = Reference();
  ASSERT_EQ(reference.size(), kLastCharacter + 1) << "iconv gave no table";
  std::map<std::string, char32_t> character_of;
  for (char32_t c = 0; c <= kLastCharacter; ++c) {
    if (!reference[c].empty()) character_of.emplace(reference[c], c);
  }
  std::vector<std::string> codes;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail != 0x7F) codes.push_back({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  const auto four_bytes = [](std::uint32_t linear) {
    return std::string{
        static_cast<char>(0x81 + linear / 12600), static_cast<char>(0x30 + linear / 1260 % 10),
        static_cast<char>(0x81 + linear / 10 % 126), static_cast<char>(0x30 + linear % 10)};
  };
  for (std::uint32_t linear = 0; linear < 39420 + 10; ++linear) codes.push_back(four_bytes(linear));
  for (std::uint32_t linear :
       {189000u - 1, 189000u, 189001u, 189000u + 0xFFFFF, 189000u + 0x100000, 1237575u, 1237576u}) {
    codes.push_back(four_bytes(linear));
  }
  int mismatches = 0;
  for (const std::string& code : codes) {
    const auto ours = platform::DecodeGb18030(code);
    const auto found = character_of.find(code);
    const std::optional<std::u32string> expected =
        found != character_of.end() ? std::optional(std::u32string(1, found->second))
                                    : std::nullopt;
    if (ours != expected && mismatches++ < 20) {
      ADD_FAILURE() << Hex(code) << ": ours "
                    << (ours ? std::to_string(static_cast<std::uint32_t>((*ours)[0])) : "none")
                    << ", iconv "
                    << (expected ? std::to_string(static_cast<std::uint32_t>((*expected)[0]))
                                 : "none");
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Cut and malformed sequences stand for nothing; 0x80 is code page 936's euro sign.
TEST(Gb18030, MalformedBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::u32string> characters;
  };
  const Case cases[] = {
      {"0x80, as code page 936 reads it", "\x80", U"\u20AC"},
      {"A2 E3, as GB18030 writes the euro sign", "\xA2\xE3", U"\u20AC"},
      {"a four-byte code cut after three bytes", "\x81\x30\x81", std::nullopt},
      {"a four-byte code cut after two bytes", "a\x95\x32", std::nullopt},
      {"a digit where the third byte leads", "\x81\x30\x30\x30", std::nullopt},
      {"past U+10FFFF", "\xE3\x32\x9A\x36", std::nullopt},
      {"0xFF", "\xFF", std::nullopt},
      {"U+10000, the first supplementary code", "\x90\x30\x81\x30", U"\U00010000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::DecodeGb18030(c.bytes), c.characters) << c.what;
  }
  EXPECT_EQ(platform::EncodeGb18030(std::u32string(1, 0xD800)), std::nullopt);
  EXPECT_EQ(platform::EncodeGb18030(std::u32string(1, 0x110000)), std::nullopt);
}

}  // namespace
