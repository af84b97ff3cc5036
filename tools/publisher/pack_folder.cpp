#include "tools/publisher/pack_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/text_codec.h"
#include "tools/publisher/shown_name.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kDosDirectory = 0x10;
constexpr std::uint32_t kDosArchive = 0x20;
constexpr int kMadeByMsDos = 0;

struct Entry {
  std::string relative;  // UTF-8, '/' between levels, a folder's ending in '/'
  std::string stored;    // the same in the program's GBK, as the archive stores it
  fs::path path;
  bool folder = false;
  std::int64_t modified = 0;  // seconds since 1970, UTC
  std::uint64_t size = 0;
};

// The MS-DOS date and time of `seconds`, in UTC as the installation reads it; the earliest one
// MS-DOS has (1980) for an earlier time, the latest for a later one.
std::uint32_t DosTime(std::int64_t seconds) {
  const std::int64_t earliest = 315532800;  // 1980-01-01
  const std::int64_t latest = 4354819198;   // 2107-12-31 23:59:58
  const time_t clamped = static_cast<time_t>(std::clamp(seconds, earliest, latest));
  tm utc{};
  gmtime_r(&clamped, &utc);
  return static_cast<std::uint32_t>(utc.tm_year - 80) << 25 |
         static_cast<std::uint32_t>(utc.tm_mon + 1) << 21 |
         static_cast<std::uint32_t>(utc.tm_mday) << 16 |
         static_cast<std::uint32_t>(utc.tm_hour) << 11 |
         static_cast<std::uint32_t>(utc.tm_min) << 5 | static_cast<std::uint32_t>(utc.tm_sec / 2);
}

// The Info-ZIP extended timestamp with the modification time alone: "UT", 5 bytes, flags 1.
std::array<char, 9> ExtendedTimestamp(std::int64_t seconds) {
  const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(seconds));
  return {'U',
          'T',
          5,
          0,
          1,
          static_cast<char>(value),
          static_cast<char>(value >> 8),
          static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

bool IsUtf8(const std::string& text) {
  return platform::Utf8ToGbk(text).has_value() || text.empty();
}

// Everything under `folder`; refusals go to `refusals`.
std::vector<Entry> Walk(const fs::path& folder, std::vector<std::string>& refusals) {
  std::vector<Entry> entries;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, error), end;
       !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    // Named as it stands in the folder: a link by its own name, not its target's.
    const std::string relative = path.lexically_relative(folder).generic_string();
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
      refusals.push_back(ShownUtf8(relative) + ": can't be read");
      continue;
    }
    if (!IsUtf8(relative)) {
      refusals.push_back(ShownUtf8(relative) +
                         ": its name is not UTF-8, so it can't be given a GBK name");
      continue;
    }
    if (S_ISLNK(status.st_mode)) {
      refusals.push_back(ShownUtf8(relative) + ": a link; only files and folders can be carried");
      continue;
    }
    const bool folder_entry = S_ISDIR(status.st_mode);
    if (!folder_entry && !S_ISREG(status.st_mode)) {
      refusals.push_back(ShownUtf8(relative) +
                         ": a special file; only files and folders can be carried");
      continue;
    }
    if (status.st_mtime < INT32_MIN || status.st_mtime > INT32_MAX) {
      refusals.push_back(ShownUtf8(relative) +
                         ": its modification time lies outside what an archive can "
                         "hold (1901 to 2038)");
      continue;
    }
    const std::string name = relative + (folder_entry ? "/" : "");
    entries.push_back({name, *platform::Utf8ToGbk(name), path, folder_entry,
                       static_cast<std::int64_t>(status.st_mtime),
                       static_cast<std::uint64_t>(status.st_size)});
  }
  if (error)
    refusals.push_back(folder.string() + ": can't be read to its end (" + error.message() + ")");
  return entries;
}

// The written archive on the disk before it takes its name.
bool Flush(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  const bool flushed = fsync(file) == 0;
  return close(file) == 0 && flushed;
}

struct ZipCloser {
  void operator()(void* zip) const { zipClose(static_cast<zipFile>(zip), nullptr); }
};

bool AddEntry(zipFile zip, const Entry& entry) {
  zip_fileinfo info{};
  info.dosDate = DosTime(entry.modified);
  info.external_fa = entry.folder ? kDosDirectory : kDosArchive;
  const auto timestamp = ExtendedTimestamp(entry.modified);
  if (zipOpenNewFileInZip4_64(zip, entry.stored.c_str(), &info, timestamp.data(), timestamp.size(),
                              timestamp.data(), timestamp.size(), nullptr,
                              entry.folder ? 0 : Z_DEFLATED, Z_BEST_COMPRESSION, 0, -MAX_WBITS,
                              DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByMsDos, 0,
                              entry.size >= 0xffffffffu ? 1 : 0) != ZIP_OK) {
    return false;
  }
  bool written = true;
  if (!entry.folder) {
    std::ifstream in(entry.path, std::ios::binary);
    std::array<char, 1 << 16> buffer;
    while (written && in) {
      in.read(buffer.data(), buffer.size());
      const auto count = static_cast<unsigned>(in.gcount());
      if (count > 0) written = zipWriteInFileInZip(zip, buffer.data(), count) == ZIP_OK;
    }
    written = written && in.eof();
  }
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

}  // namespace

std::vector<std::string> PackFolder(const std::string& folder, const std::string& archive) {
  std::vector<std::string> refusals;
  if (!fs::is_directory(folder)) return {folder + ": no folder"};
  std::vector<Entry> entries = Walk(folder, refusals);
  if (!refusals.empty()) return refusals;
  // The order of the stored names' bytes: the same on every machine, and a folder's "a/" comes
  // before what it holds ("a/b"), since no GBK byte after the first of a character is '/'.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.stored < b.stored; });

  const std::string partial = archive + ".part";
  {
    std::unique_ptr<void, ZipCloser> zip(zipOpen64(partial.c_str(), APPEND_STATUS_CREATE));
    if (!zip) return {archive + ": can't be written"};
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!AddEntry(static_cast<zipFile>(zip.get()), entries[i])) {
        refusals.push_back(ShownUtf8(entries[i].relative) + ": can't be read or written whole");
        break;
      }
    }
    if (refusals.empty() && zipClose(static_cast<zipFile>(zip.release()), nullptr) != ZIP_OK) {
      refusals.push_back(archive + ": can't be written");
    }
  }
  std::error_code error;
  if (refusals.empty() && !Flush(partial)) refusals.push_back(archive + ": can't be written");
  if (refusals.empty()) {
    fs::rename(partial, archive, error);  // the archive reaches its name whole
    if (error) refusals.push_back(archive + ": can't be written (" + error.message() + ")");
  }
  if (!refusals.empty()) fs::remove(partial, error);
  return refusals;
}
