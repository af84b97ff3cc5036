#pragma once

#include <optional>
#include <string>
#include <string_view>

// The edge between the program's GBK texts and the W functions of Windows: code page 936 both
// ways, whatever the system's ANSI code page. Nothing comes back for bytes or characters that
// don't convert.
namespace platform::win32 {

std::optional<std::wstring> WideFromGbk(std::string_view gbk);
std::optional<std::string> GbkFromWide(std::wstring_view wide);

}  // namespace platform::win32
