#include "platform/posix/native_path.h"

#include <algorithm>
#include <string_view>

#include "platform/text_codec.h"

namespace platform {

std::optional<std::string> NativePath(const char* path) {
  if (path == nullptr) return std::nullopt;
  const std::string_view gbk(path);
  std::optional<std::string> native;
  if (std::all_of(gbk.begin(), gbk.end(), [](char c) { return (c & 0x80) == 0; })) {
    native.emplace(gbk);  // ASCII reads the same in both
  } else {
    native = GbkToUtf8(gbk);
    if (!native) return std::nullopt;
  }
  // After the conversion a 0x5C byte can only be a real '\': the GBK second bytes are gone.
  std::replace(native->begin(), native->end(), '\\', '/');
  return native;
}

}  // namespace platform
