// Files and folders on Linux with the Windows meanings of platform/files.h.
//
// Attributes: the read-only attribute is a file without any write permission bit, and the layer
// enforces it itself, since root ignores permission bits. Hidden, system and archive have no
// Linux meaning and are dropped; the read-only attribute of a folder means nothing on Windows
// either. A file's creation time has no counterpart and is not kept.
// Sharing: see name_lock.h; a hold is waited out for a moment, as on Windows. New files:
// new_file.cpp.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/common/hold_wait.h"
#include "platform/files.h"
#include "platform/posix/disk_calls.h"
#include "platform/posix/file_mode.h"
#include "platform/posix/name_lock.h"
#include "platform/posix/native_path.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

int Descriptor(NativeFile handle) {
  return static_cast<int>(handle);
}

timespec ToTimespec(FileTime time) {
  if (time.ticks == 0) return timespec{0, UTIME_OMIT};
  const UnixTime unix_time = FileTimeToUnixTime(time);
  return timespec{static_cast<time_t>(unix_time.seconds), static_cast<long>(unix_time.nanoseconds)};
}

bool FlushParentFolder(const std::string& native) {
  std::string parent = native;
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  const std::size_t separator = parent.rfind('/');
  parent = separator == std::string::npos ? "."
           : separator == 0               ? "/"
                                          : parent.substr(0, separator);
  return posix::FlushFolder(parent.c_str());
}

bool IsFolder(const std::string& native) {
  struct stat status {};
  return stat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

bool PathExists(const char* path) {
  const auto native = NativePath(path);
  return native && !native->empty() && access(native->c_str(), F_OK) == 0;
}

FolderResult CreateFolder(const char* path) {
  const auto native = NativePath(path);
  if (!native) return FolderResult::kFailed;
  // The folder's name in its parent is flushed, so that it survives a power cut with the files
  // placed in it; a folder that another copy has just made may still wait for its maker's flush,
  // so an existing one is flushed too. A folder whose name can't be made to last is no folder to
  // place files in.
  if (posix::MakeFolder(native->c_str()) == 0) {
    return FlushParentFolder(*native) ? FolderResult::kCreated : FolderResult::kFailed;
  }
  switch (errno) {
    case EEXIST:
      if (IsFolder(*native) && !FlushParentFolder(*native)) return FolderResult::kFailed;
      return FolderResult::kAlreadyExists;
    case ENOENT:
    case ENOTDIR:  // a level of the path is a file: for Windows the path is not found
      return FolderResult::kPathNotFound;
    default:
      return FolderResult::kFailed;
  }
}

long long File::Read(void* buffer, std::size_t size) noexcept {
  for (;;) {
    const ssize_t count = read(Descriptor(handle_), buffer, size);
    if (count >= 0) return count;
    if (errno != EINTR) return -1;
  }
}

bool File::Write(const void* data, std::size_t size) noexcept {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t count = posix::WriteSome(Descriptor(handle_), bytes, size);
    if (count < 0) {
      if (errno == EINTR) continue;
      return false;  // ENOSPC, EFBIG (a file-size limit), EIO ...
    }
    bytes += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

long long File::Seek(long long offset, From from) noexcept {
  const int whence = from == From::kBegin ? SEEK_SET : from == From::kCurrent ? SEEK_CUR : SEEK_END;
  return lseek(Descriptor(handle_), static_cast<off_t>(offset), whence);
}

bool File::IsDiskFile() const noexcept {
  struct stat status {};
  return fstat(Descriptor(handle_), &status) == 0 && S_ISREG(status.st_mode);
}

bool File::SetTimes(const FileTimes& times) noexcept {
  const timespec access_and_write[2] = {ToTimespec(times.last_access),
                                        ToTimespec(times.last_write)};
  return posix::SetTimes(Descriptor(handle_), access_and_write) == 0;
}

// The descriptor is released even when close reports an error (EINTR included), so it is
// never closed twice; the error still counts.
bool File::Close() noexcept {
  if (!IsOpen()) return true;
  return close(static_cast<int>(std::exchange(handle_, kNoFile))) == 0;
}

// A hold (another copy replacing the file this moment) is waited out for a moment. The shared
// lock is on the file that stands at the name, so no new file takes the name while it is open.
File OpenExistingForReading(const char* path) {
  const auto native = NativePath(path);
  if (!native || native->empty()) return File();
  File file;
  const bool shared = WaitOutHolds([&native, &file] {
    switch (posix::OpenLocked(*native, LOCK_SH, true, file)) {
      case posix::Locked::kTaken:
      case posix::Locked::kUnlocked:
        return Attempt::kDone;
      case posix::Locked::kHeld:
        return Attempt::kHeld;
      case posix::Locked::kGone:
      case posix::Locked::kFailed:
        break;
    }
    return Attempt::kFailed;
  });
  return shared ? std::move(file) : File();
}

bool SetAttributes(const char* path, std::uint32_t attributes) {
  const auto native = NativePath(path);
  struct stat status {};
  if (!native || native->empty() || lstat(native->c_str(), &status) != 0) return false;
  if (S_ISDIR(status.st_mode)) return true;
  if (!S_ISREG(status.st_mode)) return false;
  const mode_t mode = posix::ModeWithAttributes(status, attributes);
  return mode == (status.st_mode & 07777) || posix::ChangeMode(native->c_str(), mode) == 0;
}

std::optional<std::string> FullPath(const char* path) {
  const auto native = NativePath(path);
  if (!native || native->empty()) return std::nullopt;
  std::filesystem::path full(*native);
  if (full.is_relative()) {
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error) return std::nullopt;
    full = current / full;
  }
  // A folded ".." leaves a separator at the end, which GetFullPathName doesn't; one the caller
  // wrote stays.
  std::string folded = full.lexically_normal().string();
  if (folded.size() > 1 && folded.back() == '/' && native->back() != '/') folded.pop_back();
  return Utf8ToGbk(folded);
}

std::optional<std::string> ShortPath(const char*) {
  return std::nullopt;  // Linux file systems keep no short names
}

std::optional<std::uint64_t> FreeBytes(const char* path) {
  const auto native = NativePath(path);
  struct statvfs volume {};
  if (!native || native->empty() || statvfs(native->c_str(), &volume) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
}

std::optional<std::string> VolumeOf(const char* path) {
  const auto native = NativePath(path);
  struct stat status {};
  if (!native || native->empty() || stat(native->c_str(), &status) != 0) return std::nullopt;
  return "device " + std::to_string(status.st_dev);
}

std::optional<std::string> VolumeRoot(const char* path) {
  const auto native = NativePath(path);
  if (!native || native->empty()) return std::nullopt;
  return std::string("/");  // the walk up to a volume's mount point ends at the root in any case
}

std::optional<std::uint64_t> FileSize(const char* path) {
  const auto native = NativePath(path);
  struct stat status {};
  if (!native || native->empty() || lstat(native->c_str(), &status) != 0 ||
      !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace platform
