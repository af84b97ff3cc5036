#include "install/free_space.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/path_text.h"
#include "platform/files.h"

namespace {

// The folder above `path`; the root's separator itself stands above a top-level folder.
std::optional<std::string_view> FolderAbove(std::string_view path) {
  std::optional<std::string_view> parent = ParentFolder(path);
  if (parent && parent->empty() && path.size() > 1) return path.substr(0, 1);
  return parent;
}

// The volume that will hold a folder, as the nearest existing folder at or above it shows it.
struct Volume {
  std::optional<std::string> id;      // nothing: the system can't tell which volume
  std::optional<std::uint64_t> free;  // nothing: the system can't tell its free room
  std::uint64_t needed = 0;
  std::uint64_t overlap = 0;  // the largest of its steps'
};

// The text without a separator at its end.
std::string_view WithoutEndSeparator(std::string_view path) {
  return EndsWithSeparator(path) ? path.substr(0, path.size() - 1) : path;
}

std::optional<Volume> VolumeHolding(TextPiece folder) {
  std::optional<std::string_view> level;
  if (TextLength(folder) > 0) level = folder.Get();
  // The walk up stops at the volume's root: above a share's root, "\\server" and "\" name
  // other volumes (the latter the current drive).
  const std::optional<std::string> root = level ? platform::VolumeRoot(folder.Get()) : std::nullopt;
  const std::size_t shortest = root ? WithoutEndSeparator(*root).size() : 0;
  for (; level && !level->empty() && WithoutEndSeparator(*level).size() >= shortest;
       level = FolderAbove(*level)) {
    const std::string path(*level);
    if (!platform::PathExists(path.c_str())) continue;
    return Volume{platform::VolumeOf(path.c_str()), platform::FreeBytes(path.c_str())};
  }
  return std::nullopt;  // nothing above it exists: the write will fail on its own
}

}  // namespace

bool HasRoomFor(std::initializer_list<RoomNeed> needs) {
  std::vector<Volume> volumes;
  for (const RoomNeed& need : needs) {
    std::optional<Volume> volume = VolumeHolding(need.folder);
    if (!volume) continue;
    const auto same = std::find_if(volumes.begin(), volumes.end(), [&](const Volume& known) {
      return known.id && known.id == volume->id;
    });
    Volume& counted = same != volumes.end() ? *same : volumes.emplace_back(*volume);
    counted.needed =
        counted.needed + need.bytes < counted.needed ? UINT64_MAX : counted.needed + need.bytes;
    counted.overlap = std::max(counted.overlap, need.overlap);
  }
  return std::all_of(volumes.begin(), volumes.end(), [](const Volume& volume) {
    return !volume.free ||
           (*volume.free >= volume.needed && *volume.free - volume.needed >= volume.overlap);
  });
}

std::uint64_t GrowthOfReplacing(std::string_view path, std::uint64_t size) {
  const std::string name(path);
  const std::uint64_t replaced = platform::FileSize(name.c_str()).value_or(0);
  return size - std::min(size, replaced);
}

std::uint64_t OverlapOfReplacing(std::string_view path, std::uint64_t size) {
  const std::string name(path);
  return std::min(size, platform::FileSize(name.c_str()).value_or(0));
}
