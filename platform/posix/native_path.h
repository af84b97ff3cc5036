#pragma once

#include <optional>
#include <string>

namespace platform {

// The GBK path as the Linux file system names it: UTF-8 with '/' separators; nothing for bytes
// that aren't GBK.
std::optional<std::string> NativePath(const char* path);

}  // namespace platform
