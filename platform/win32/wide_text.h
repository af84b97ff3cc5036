#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Conversions at the Windows layer's edge between the program's GBK texts and the UTF-16 of the
// W functions, always through code page 936, whatever the system's ANSI code page is. Nothing
// comes back for bytes or characters that don't convert.
std::optional<std::wstring> GbkToWide(std::string_view gbk);
std::optional<std::string> WideToGbk(std::wstring_view wide);

}  // namespace platform
