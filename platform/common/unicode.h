#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-8 at the layer's edge (the Linux toolkit and file names, tools and tests), strict both ways:
// no overlong forms, no surrogates, nothing past U+10FFFF.
namespace platform {

std::optional<std::u32string> DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view characters);

}  // namespace platform
