#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "common/gbk.h"

// Paths as GBK texts in which '\' and '/' both separate folders. A '\' byte separates only where
// it starts a character: the second byte of a double-byte character may be 0x5C too.

// The longest path the program handles: Windows' ANSI limit, 260 bytes with the terminator.
inline constexpr std::size_t kMaxPathBytes = 259;

constexpr bool IsSeparator(char c) noexcept {
  return c == '\\' || c == '/';
}

// Offset of the last character that is a separator, or npos.
std::size_t LastSeparatorOffset(std::string_view path) noexcept;

// The folder that holds `path`: the part before its last separator, a separator at the very end
// not counting. Nothing when there is no such separator.
std::optional<std::string_view> ParentFolder(std::string_view path) noexcept;

// Offsets of the separator characters, in order, through `visit(offset)`.
template <typename Visit>
void ForEachSeparator(std::string_view path, Visit visit);

template <typename Visit>
void ForEachSeparator(std::string_view path, Visit visit) {
  for (std::size_t at = 0; at < path.size(); at += GbkCharacterLength(path, at)) {
    if (IsSeparator(path[at])) visit(at);
  }
}
