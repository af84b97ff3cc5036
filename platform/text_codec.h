#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Conversions at the layer's edge between the program's GBK texts (code page 936) and the UTF-8
// of the toolkit and the Linux file system. Nothing comes back for bytes that don't convert.
std::optional<std::string> GbkToUtf8(std::string_view gbk);
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

}  // namespace platform
