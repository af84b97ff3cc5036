#include <windows.h>

#include <climits>

#include "platform/text_codec.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

constexpr UINT kGbk = 936;  // GBK, with the euro sign at 0x80

// MultiByteToWideChar with MB_ERR_INVALID_CHARS: a byte sequence that the code page doesn't
// define fails the whole conversion instead of becoming U+FFFD.
std::optional<std::wstring> ToWide(UINT code_page, std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  if (bytes.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(bytes.size());
  const int length =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(),
                          length) != length) {
    return std::nullopt;
  }
  return wide;
}

// WideCharToMultiByte refusing what the code page can't hold. For GBK that is WC_NO_BEST_FIT_CHARS
// with the default-character report: no look-alike is put in place of a missing character, and a
// character replaced by the default fails the conversion. UTF-8 takes WC_ERR_INVALID_CHARS, which
// refuses lone surrogates.
std::optional<std::string> FromWide(UINT code_page, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  if (wide.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(wide.size());
  const bool gbk = code_page == kGbk;
  const DWORD flags = gbk ? WC_NO_BEST_FIT_CHARS : WC_ERR_INVALID_CHARS;
  BOOL used_default = FALSE;
  BOOL* const report = gbk ? &used_default : nullptr;
  const int length =
      WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, nullptr, report);
  if (length <= 0 || used_default) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(code_page, flags, wide.data(), size, bytes.data(), length, nullptr,
                          report) != length ||
      used_default) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<std::wstring> GbkToWide(std::string_view gbk) {
  return ToWide(kGbk, gbk);
}

std::optional<std::string> WideToGbk(std::wstring_view wide) {
  return FromWide(kGbk, wide);
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
  const auto wide = GbkToWide(gbk);
  if (!wide) return std::nullopt;
  return FromWide(CP_UTF8, *wide);
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  const auto wide = ToWide(CP_UTF8, utf8);
  if (!wide) return std::nullopt;
  return WideToGbk(*wide);
}

}  // namespace platform
