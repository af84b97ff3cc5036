#include "install/member_path.h"

#include <algorithm>

#include "common/gbk.h"
#include "install/path_text.h"

namespace {

// "..", and what Windows trims to it: a level of dots and spaces only, with two dots or more.
bool LeadsUpward(std::string_view level) {
  const bool dots_and_spaces =
      std::all_of(level.begin(), level.end(), [](char c) { return c == '.' || c == ' '; });
  return dots_and_spaces && std::count(level.begin(), level.end(), '.') >= 2;
}

}  // namespace

std::optional<std::string> RootFolder(std::string_view destination) {
  std::string root(destination);
  if (!EndsWithSeparator(root)) root.push_back('\\');
  if (root.size() > kMaxPathBytes) return std::nullopt;
  return root;
}

bool IsSafeMemberName(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return false;
  if (!name.empty() && IsSeparator(name.front())) return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  std::size_t level_start = 0;
  bool upward = false;
  ForEachSeparator(name, [&](std::size_t at) {
    upward = upward || LeadsUpward(name.substr(level_start, at - level_start));
    level_start = at + 1;
  });
  return !upward && !LeadsUpward(name.substr(level_start));
}

std::optional<std::string> MemberOutputPath(std::string_view root_folder, std::string_view name) {
  if (name.size() > kMaxPathBytes || !IsSafeMemberName(name)) return std::nullopt;
  std::string path(root_folder);
  path.append(name);
  // Byte by byte is safe for GBK: '/' (0x2F) is never the second byte of a character.
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(root_folder.size()), path.end(), '/',
               '\\');
  if (path.size() > kMaxPathBytes) return std::nullopt;
  return path;
}
