#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Conversions between the program's GBK texts (code page 936) and UTF-8: the text of the Linux
// toolkit and file system at the layer's edge, and of tools and tests on every system. Nothing
// comes back for bytes that don't convert.
std::optional<std::string> GbkToUtf8(std::string_view gbk);
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

}  // namespace platform
