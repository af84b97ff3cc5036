#include "install/free_space.h"

#include <optional>
#include <string>
#include <string_view>

#include "install/path_text.h"
#include "platform/files.h"

namespace {

// The folder above `path`; the root's separator itself stands above a top-level folder.
std::optional<std::string_view> FolderAbove(std::string_view path) {
  std::optional<std::string_view> parent = ParentFolder(path);
  if (parent && parent->empty() && path.size() > 1) return path.substr(0, 1);
  return parent;
}

}  // namespace

bool HasRoomFor(TextPiece folder, std::uint64_t bytes) {
  std::optional<std::string_view> level;
  if (TextLength(folder) > 0) level = folder.Get();
  for (; level && !level->empty(); level = FolderAbove(*level)) {
    const std::string path(*level);
    if (!platform::PathExists(path.c_str())) continue;
    const std::optional<std::uint64_t> free = platform::FreeBytes(path.c_str());
    return !free || *free >= bytes;
  }
  return true;
}
