// Files and folders on Linux with the Windows meanings of platform/files.h.
//
// Attributes: the read-only attribute is a file without any write permission bit, and the layer
// enforces it itself, since root ignores permission bits. Hidden, system and archive have no
// Linux meaning and are dropped; the read-only attribute of a folder means nothing on Windows
// either. A file's creation time has no counterpart and is not kept.
// Sharing: a file created for writing holds an exclusive flock and a file opened for reading a
// shared one, so holders that Windows keeps apart (no sharing; reading while another writes)
// keep each other out here too; a hold is waited out for a moment, as on Windows.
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
#include "platform/common/leftovers.h"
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

std::atomic<unsigned> names_made{0};

std::string FolderOf(const std::string& native) {
  const std::size_t separator = native.rfind('/');
  return separator == std::string::npos ? std::string() : native.substr(0, separator + 1);
}

bool HasEnded(unsigned long process) {
  return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

// Leftovers of copies that have ended, unless something still holds them.
void SweepLeftovers(const std::string& folder) {
  if (!FirstSweepOf(folder)) return;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string name = entry.path().filename().string();
    const auto maker = MakerOfNewFile(name);
    if (!maker || *maker == static_cast<unsigned long>(getpid()) || !HasEnded(*maker)) continue;
    const std::string path = folder + name;
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const File leftover(descriptor);
    if (leftover.IsOpen() && TryLock(descriptor, LOCK_EX)) unlink(path.c_str());
  }
}

// Puts the new file `made` at `native`, over what stands there: a link is replaced, a regular file
// only while nobody holds it (its lock is kept through the rename), anything else not at all.
Attempt TakePlace(const std::string& made, const std::string& native) {
  struct stat status {};
  if (lstat(native.c_str(), &status) != 0) {
    if (errno != ENOENT) return Attempt::kFailed;
  } else if (!S_ISLNK(status.st_mode)) {
    if (!S_ISREG(status.st_mode) || IsReadOnly(status)) return Attempt::kFailed;
    const int descriptor = open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const File old(descriptor);
    if (!old.IsOpen()) return Attempt::kFailed;
    if (!TryLock(descriptor, LOCK_EX)) return Attempt::kHeld;
    return rename(made.c_str(), native.c_str()) == 0 ? Attempt::kDone : Attempt::kFailed;
  }
  return rename(made.c_str(), native.c_str()) == 0 ? Attempt::kDone : Attempt::kFailed;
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

// A writer's hold (another copy writing the file) is waited out for a moment.
File OpenExistingForReading(const char* path) {
  const auto native = NativePath(path);
  if (!native || native->empty()) return File();
  const int descriptor = open(native->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  File file(descriptor);
  struct stat status {};
  if (!file.IsOpen() || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return File();
  const bool shared = WaitOutHolds(
      [descriptor] { return TryLock(descriptor, LOCK_SH) ? Attempt::kDone : Attempt::kHeld; });
  return shared ? std::move(file) : File();
}

// A new file is made beside the name and renamed over it, then written: the old file stays whole
// until the new one takes its place, and a symbolic link at the name is replaced, never written
// through. (An existing file truncated in place would also cost an ext4 flush at close, about a
// second per gigabyte; a rename over it while the new file is still empty costs nothing.)
File CreateAlways(const char* path, std::uint32_t attributes) {
  const auto native = NativePath(path);
  if (!native || native->empty()) return File();
  struct stat status {};
  if (lstat(native->c_str(), &status) == 0 && !S_ISLNK(status.st_mode) &&
      (!S_ISREG(status.st_mode) || IsReadOnly(status))) {
    return File();  // a folder, a device, a read-only file
  }
  const std::string folder = FolderOf(*native);
  SweepLeftovers(folder);
  const std::string made =
      folder + NewFileName(static_cast<unsigned long>(getpid()), names_made.fetch_add(1));
  File file = CreateNew(made, attributes);
  if (!file.IsOpen()) return File();
  if (!WaitOutHolds([&made, &native] { return TakePlace(made, *native); })) {
    unlink(made.c_str());
    return File();
  }
  return file;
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
