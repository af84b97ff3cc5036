#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#ifdef _WIN32
#include "platform/win32/wide_text.h"
#else
#include "platform/text_codec.h"
#endif

// Paths between the tests and the program: a test names files as std::filesystem paths, the
// program as GBK texts. Non-ASCII names are built from UTF-8 (char8_t) text, which every system
// reads the same way.
namespace test_support {

// The path as the program names it, in GBK; empty when it can't be written in GBK.
inline std::string GbkPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return platform::WideToGbk(path.wstring()).value_or(std::string());
#else
  return platform::Utf8ToGbk(path.string()).value_or(std::string());
#endif
}

inline std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace test_support
