/*
 * Each function walks the path forward by GBK character, since a backward byte scan could take a
 * second byte of 0x5C for a separator.
 */
#include "install/path_text.h"

#include "common/gbk.h"

std::size_t LastSeparatorOffset(std::string_view path) noexcept {
  std::size_t last = std::string_view::npos;
  ForEachSeparator(path, [&](std::size_t at) { last = at; });
  return last;
}

std::optional<std::string_view> ParentFolder(std::string_view path) noexcept {
  if (EndsWithSeparator(path)) path.remove_suffix(1);
  const std::size_t last = LastSeparatorOffset(path);
  if (last == std::string_view::npos) return std::nullopt;
  return path.substr(0, last);
}
