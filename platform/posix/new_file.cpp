// New files on Linux: made beside their name, flushed, then renamed over it while the old file's
// lock is held, and the folder flushed, so that the name holds the old file or the new one, whole,
// whatever happens (platform/files.h: NewFile). (An existing file truncated in place would also
// cost an ext4 flush at close, about a second per gigabyte; a new file renamed over it does not.)
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/common/file_faults.h"
#include "platform/common/hold_wait.h"
#include "platform/common/leftovers.h"
#include "platform/files.h"
#include "platform/posix/disk_calls.h"
#include "platform/posix/name_lock.h"
#include "platform/posix/native_path.h"

namespace platform {

namespace {

std::string FolderOf(const std::string& native) {
  const std::size_t separator = native.rfind('/');
  return separator == std::string::npos ? std::string() : native.substr(0, separator + 1);
}

bool HasEnded(unsigned long process) {
  return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

unsigned long ThisProcess() {
  return NewFileProcess(static_cast<unsigned long>(getpid()));
}

// Leftovers of copies that have ended, unless something still holds them.
void SweepLeftovers(const std::string& folder) {
  if (!FirstSweepOf(folder)) return;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string name = entry.path().filename().string();
    // One of this process's number was made by an earlier process that had it (numbers come
    // round again); this one's own are locked, as every live copy's are.
    const auto maker = MakerOfNewFile(name);
    if (!maker || (*maker != ThisProcess() && !HasEnded(*maker))) continue;
    const std::string path = folder + name;
    File leftover;
    if (posix::OpenLocked(path, LOCK_EX, false, leftover) == posix::Locked::kTaken) {
      posix::Unlink(path.c_str());
    }
  }
}

// A new file where nothing may exist yet, held exclusively so that no sweep takes it.
File CreateNew(const std::string& native, std::uint32_t attributes) {
  const mode_t mode = (attributes & kAttributeReadOnly) ? 0444 : 0666;
  File file(
      posix::Open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!file.IsOpen()) return File();
  if (posix::TryLock(static_cast<int>(file.Handle()), LOCK_EX) == posix::Lock::kHeld) {
    return File();
  }
  return file;
}

bool IsReadOnly(const struct stat& status) {
  return (status.st_mode & 0222) == 0;
}

// Puts the file `made` at `native`, over what stands there: a link is replaced, a regular file
// only while nobody holds it (its lock, on the file that is at the name, is kept through the
// rename), anything else not at all.
Attempt TakePlace(const std::string& made, const std::string& native) {
  struct stat status {};
  if (lstat(native.c_str(), &status) == 0 && !S_ISLNK(status.st_mode) &&
      (!S_ISREG(status.st_mode) || IsReadOnly(status))) {
    return Attempt::kFailed;
  }
  File old;
  switch (posix::OpenLocked(native, LOCK_EX, false, old)) {
    case posix::Locked::kHeld:
      return Attempt::kHeld;
    case posix::Locked::kFailed:
      return Attempt::kFailed;
    case posix::Locked::kTaken:  // the file at the name now, which may not be the one seen above
      if (fstat(static_cast<int>(old.Handle()), &status) != 0 || IsReadOnly(status)) {
        return Attempt::kFailed;
      }
      break;
    case posix::Locked::kGone:  // nothing, or a link, at the name
      break;
  }
  return posix::Rename(made.c_str(), native.c_str()) == 0 ? Attempt::kDone : Attempt::kFailed;
}

}  // namespace

void NewFile::Discard() noexcept {
  if (beside_) posix::Unlink(beside_->made.c_str());  // a name of this process's own
  beside_.reset();
  file_.Close();
}

// Write-back starts as the bytes arrive, a mebibyte at a time, so that the disk works while the
// next bytes are made or copied instead of all at the flush before the name. A hint only: where
// the file system can't, the flush does it all.
bool NewFile::Write(const void* data, std::size_t size) noexcept {
  constexpr std::size_t kWriteBackStep = 1024 * 1024;
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const std::size_t step = std::min(size, kWriteBackStep);
    if (!file_.Write(bytes, step)) return false;
    sync_file_range(static_cast<int>(file_.Handle()), 0, 0, SYNC_FILE_RANGE_WRITE);
    bytes += step;
    size -= step;
  }
  return true;
}

bool NewFile::FlushData() noexcept {
  if (!file_.IsOpen() || !beside_) return false;
  // EINVAL: the file system keeps no data of its own to flush (a pipe, some special ones).
  if (posix::Flush(static_cast<int>(file_.Handle())) != 0 && errno != EINVAL) {
    Discard();
    return false;
  }
  return true;
}

// The folder of both names is left for the caller to flush, once for all the files placed there.
bool NewFile::TakeName(std::string& folder, bool& at_name) {
  at_name = false;
  if (!file_.IsOpen() || !beside_) return false;
  const std::string made = beside_->made;
  const auto target = NativePath(beside_->target.c_str());  // as CreateAlways spelled it
  if (!target || !WaitOutHolds([&made, &target] { return TakePlace(made, *target); })) {
    Discard();
    return false;
  }
  beside_.reset();  // at its name now: nothing to remove
  at_name = true;
  folder = FolderOf(made);
  if (folder.empty()) folder = ".";
  return file_.Close();
}

bool NewFile::FlushFolder(const std::string& folder) {
  return posix::FlushFolder(folder.c_str());
}

NewFile CreateAlways(const char* path, std::uint32_t attributes) {
  const auto native = NativePath(path);
  if (!native || native->empty()) return NewFile();
  struct stat status {};
  if (lstat(native->c_str(), &status) == 0 && !S_ISLNK(status.st_mode) &&
      (!S_ISREG(status.st_mode) || IsReadOnly(status))) {
    return NewFile();  // a folder, a device, a read-only file
  }
  const std::string folder = FolderOf(*native);
  SweepLeftovers(folder);
  // A name still taken (by an earlier process of this number whose file is held) is passed by.
  std::string made;
  File file;
  for (int tries = 0; tries < 16 && !file.IsOpen(); ++tries) {
    made = folder + NextNewFileName(ThisProcess());
    file = CreateNew(made, attributes);
    if (!file.IsOpen() && errno != EEXIST) break;
  }
  if (!file.IsOpen()) return NewFile();
  return NewFile(std::move(file), NewFile::Beside{path, std::move(made), attributes});
}

}  // namespace platform
