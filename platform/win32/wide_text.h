#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Conversions at the Windows layer's edge between the program's texts (GBK bytes, with GB18030's
// codes for what GBK lacks) and the UTF-16 of the W functions, the same whatever the system's
// ANSI code page is. Nothing comes back for bytes that stand for no character, or for UTF-16
// with a lone surrogate.
std::optional<std::wstring> GbkToWide(std::string_view gbk);
std::optional<std::string> WideToGbk(std::wstring_view wide);

}  // namespace platform
