// Files and folders on Linux with the Windows meanings of platform/files.h.
//
// Attributes: the read-only attribute is a file without any write permission bit, and the layer
// enforces it itself, since root ignores permission bits. Hidden, system and archive have no
// Linux meaning and are dropped; the read-only attribute of a folder means nothing on Windows
// either. A file's creation time has no counterpart and is not kept.
// Sharing: a file created for writing holds an exclusive flock and a file opened for reading a
// shared one, so holders that Windows keeps apart (no sharing; reading while another writes)
// keep each other out here too.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// The GBK path as the Linux file system names it: UTF-8 with '/' separators.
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

int Descriptor(NativeFile handle) {
  return static_cast<int>(handle);
}

bool TryLock(int descriptor, int operation) {
  while (flock(descriptor, operation | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

timespec ToTimespec(FileTime time) {
  if (time.ticks == 0) return timespec{0, UTIME_OMIT};
  const UnixTime unix_time = FileTimeToUnixTime(time);
  return timespec{static_cast<time_t>(unix_time.seconds), static_cast<long>(unix_time.nanoseconds)};
}

bool IsReadOnly(const struct stat& status) {
  return (status.st_mode & 0222) == 0;
}

// A new file where nothing may exist yet, held exclusively.
File CreateNew(const std::string& native, std::uint32_t attributes) {
  const mode_t mode = (attributes & kAttributeReadOnly) ? 0444 : 0666;
  const int descriptor =
      open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  File file(descriptor);
  if (!file.IsOpen() || !TryLock(descriptor, LOCK_EX)) return File();
  return file;
}

// Takes the existing regular file at `native` out of the way: refused while anyone holds it.
bool RemoveUnheldFile(const std::string& native, const struct stat& status) {
  const int descriptor = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  const File old(descriptor);
  struct stat held {};
  if (!old.IsOpen() || !TryLock(descriptor, LOCK_EX) || fstat(descriptor, &held) != 0) {
    return false;
  }
  if (held.st_dev != status.st_dev || held.st_ino != status.st_ino) return false;  // swapped
  return unlink(native.c_str()) == 0;
}

}  // namespace

bool PathExists(const char* path) {
  const auto native = NativePath(path);
  return native && !native->empty() && access(native->c_str(), F_OK) == 0;
}

FolderResult CreateFolder(const char* path) {
  const auto native = NativePath(path);
  if (!native) return FolderResult::kFailed;
  if (mkdir(native->c_str(), 0777) == 0) return FolderResult::kCreated;
  switch (errno) {
    case EEXIST:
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
    const ssize_t count = write(Descriptor(handle_), bytes, size);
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
  return futimens(Descriptor(handle_), access_and_write) == 0;
}

// The descriptor is released even when close reports an error (EINTR included), so it is
// never closed twice; the error still counts.
bool File::Close() noexcept {
  if (!IsOpen()) return true;
  return close(static_cast<int>(std::exchange(handle_, kNoFile))) == 0;
}

File OpenExistingForReading(const char* path) {
  const auto native = NativePath(path);
  if (!native || native->empty()) return File();
  const int descriptor = open(native->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  File file(descriptor);
  struct stat status {};
  if (!file.IsOpen() || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      !TryLock(descriptor, LOCK_SH)) {
    return File();
  }
  return file;
}

// An existing file is removed and a new one created in its place instead of being truncated:
// ext4 flushes a file truncated in place when it is closed, which costs about a second per
// gigabyte, and a symbolic link in the way is replaced, never written through.
File CreateAlways(const char* path, std::uint32_t attributes) {
  const auto native = NativePath(path);
  if (!native || native->empty()) return File();
  struct stat status {};
  if (lstat(native->c_str(), &status) != 0) {
    return errno == ENOENT ? CreateNew(*native, attributes) : File();
  }
  if (S_ISLNK(status.st_mode)) {
    if (unlink(native->c_str()) != 0) return File();
  } else if (!S_ISREG(status.st_mode) || IsReadOnly(status) || !RemoveUnheldFile(*native, status)) {
    return File();  // a folder, a device, a read-only file, or a file someone holds
  }
  return CreateNew(*native, attributes);
}

bool SetAttributes(const char* path, std::uint32_t attributes) {
  const auto native = NativePath(path);
  struct stat status {};
  if (!native || native->empty() || lstat(native->c_str(), &status) != 0) return false;
  if (S_ISDIR(status.st_mode)) return true;
  if (!S_ISREG(status.st_mode)) return false;
  mode_t mode = status.st_mode & 07777;
  if (attributes & kAttributeReadOnly) {
    mode &= ~mode_t{0222};
  } else if (IsReadOnly(status)) {
    mode |= S_IWUSR;
  }
  return mode == (status.st_mode & 07777) || chmod(native->c_str(), mode) == 0;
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

std::optional<std::uint64_t> VolumeOf(const char* path) {
  const auto native = NativePath(path);
  struct stat status {};
  if (!native || native->empty() || stat(native->c_str(), &status) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_dev);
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
