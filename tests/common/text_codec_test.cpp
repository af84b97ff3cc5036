// The layer's text conversions at its edge: GBK, with GB18030's codes for what GBK lacks, to UTF-8
// on every system, and to the UTF-16 of the W functions on Windows.
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#ifdef _WIN32
#include "platform/win32/wide_text.h"
#endif

namespace {

struct GbkCase {
  const char* what;
  std::string gbk;
  const char8_t* utf8;  // nullptr: the bytes don't convert
  const wchar_t* wide;  // the same text, as the W functions take it
};

const GbkCase kGbkCases[] = {
    {"ASCII", "C:\\Velomark1.511", u8"C:\\Velomark1.511", L"C:\\Velomark1.511"},
    {"two-byte characters", "\xB0\xB2\xD7\xB0", u8"安装", L"安装"},
    {"a second byte 0x5C is part of its character", "D:\\\xB1\x5C\\x", u8"D:\\盶\\x", L"D:\\盶\\x"},
    {"0x80 is the euro sign", "\x80", u8"€", L"€"},
    {"an Extension A character GBK lacks: GB18030's two-byte code", "\xCD\xF5\xFE\x9F", u8"王䶮",
     L"王䶮"},
    {"a Latin letter GBK lacks: a four-byte code", "J\x81\x30\x8B\x32rg", u8"Jörg", L"Jörg"},
    {"an Extension B character: a four-byte code, a surrogate pair in UTF-16", "\x95\x32\x82\x36",
     u8"\U00020000", L"\U00020000"},
    {"a four-byte code cut short", "\x95\x32\x82", nullptr, nullptr},
    {"a lead byte without its second byte", "ab\x81", nullptr, nullptr},
    {"a second byte out of range", "\x81\x20", nullptr, nullptr},
    {"0xFF leads no character", "\xFF", nullptr, nullptr},
    {"the empty text", "", u8"", L""},
};

std::optional<std::string> Utf8(const char8_t* text) {
  if (text == nullptr) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(text));
}

TEST(TextCodec, GbkToUtf8AndBack) {
  for (const GbkCase& c : kGbkCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::GbkToUtf8(c.gbk), Utf8(c.utf8));
    if (c.utf8 != nullptr) {
      EXPECT_EQ(platform::Utf8ToGbk(*Utf8(c.utf8)), c.gbk);
    }
  }
}

// Bytes that aren't UTF-8 come back as nothing; every character has a code.
TEST(TextCodec, Utf8ThatConvertsOrNot) {
  EXPECT_EQ(platform::Utf8ToGbk(reinterpret_cast<const char*>(u8"\U0001F600")), "\x94\x39\xFC\x36");
  EXPECT_EQ(platform::Utf8ToGbk("\xC3"), std::nullopt);          // a sequence cut short
  EXPECT_EQ(platform::Utf8ToGbk("\xED\xA0\x80"), std::nullopt);  // an encoded surrogate
  EXPECT_EQ(platform::Utf8ToGbk("\xC0\xAF"), std::nullopt);      // an overlong '/'
}

#ifdef _WIN32

std::optional<std::wstring> Wide(const wchar_t* text) {
  if (text == nullptr) return std::nullopt;
  return std::wstring(text);
}

// Through code page 936 whatever the system's ANSI code page is (1252 under Wine here).
TEST(WideText, GbkToUtf16AndBack) {
  for (const GbkCase& c : kGbkCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::GbkToWide(c.gbk), Wide(c.wide));
    if (c.wide != nullptr) {
      EXPECT_EQ(platform::WideToGbk(c.wide), c.gbk);
    }
  }
}

TEST(WideText, Utf16ThatConvertsOrNot) {
  // No look-alike stands in: A with a grave accent keeps its own four-byte code.
  EXPECT_EQ(platform::WideToGbk(L"\u00C0"), "\x81\x30\x86\x38");
  EXPECT_EQ(platform::WideToGbk(std::wstring(1, L'\xD800')), std::nullopt);  // a lone surrogate
  EXPECT_EQ(platform::WideToGbk(std::wstring(1, L'\xDC00') + L"a"), std::nullopt);
}

#endif

}  // namespace
