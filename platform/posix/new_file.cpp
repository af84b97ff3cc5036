// New files on Linux: made beside their name, flushed, then renamed over it while the old file's
// lock is held, and the folder flushed, so that the name holds the old file or the new one, whole,
// whatever happens (platform/files.h: NewFile). (An existing file truncated in place would also
// cost an ext4 flush at close, about a second per gigabyte; a new file renamed over it does not.)
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/common/file_faults.h"
#include "platform/common/hold_wait.h"
#include "platform/common/leftovers.h"
#include "platform/files.h"
#include "platform/posix/disk_calls.h"
#include "platform/posix/file_mode.h"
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

// A copy writes its new files without pause and places them within moments of their last write;
// a day untouched, by the clock of the file system's host (a little ahead or behind ours), is far
// beyond that.
bool UntouchedForADay(const File& file) {
  constexpr std::time_t kDay = 24 * 60 * 60;
  struct stat status {};
  return fstat(static_cast<int>(file.Handle()), &status) == 0 &&
         std::time(nullptr) - status.st_mtime > kDay;
}

// Leftovers of copies that have ended, unless something still holds them; `folder` ends in '/'
// (or is empty for the current folder). Once per folder unless `again`.
void SweepLeftovers(const std::string& folder, bool again = false) {
  SweepOnce(folder, again, [&folder] {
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
      switch (posix::OpenLocked(path, LOCK_EX, false, leftover)) {
        case posix::Locked::kTaken:  // no live copy holds it
          posix::Unlink(path.c_str());
          break;
        case posix::Locked::kUnlocked:
          // Without locks (a network home) nothing tells a leftover from a live copy's file, which
          // may be another machine's, whose process numbers say nothing here: only a file that no
          // write has touched for longer than any installation lasts is taken for a leftover.
          if (UntouchedForADay(leftover)) posix::Unlink(path.c_str());
          break;
        case posix::Locked::kHeld:
        case posix::Locked::kGone:
        case posix::Locked::kFailed:
          break;
      }
    }
  });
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

using posix::IsReadOnly;

// SetAttributes through the open file (one made under a strict umask may be read-only). Not
// checked.
void SetModeOf(const File& file, std::uint32_t attributes) {
  const int descriptor = static_cast<int>(file.Handle());
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return;
  const mode_t mode = posix::ModeWithAttributes(status, attributes);
  if (mode != (status.st_mode & 07777)) fchmod(descriptor, mode);
}

// Puts the file `made` at `native`, over what stands there: a link is replaced, a regular file
// only while nobody holds it (its lock, on the file that is at the name, is kept through the
// rename), anything else not at all.
Attempt TakePlace(const std::string& made, const std::string& native) {
  struct stat status {};
  const bool seen = lstat(native.c_str(), &status) == 0;
  if (seen && !S_ISLNK(status.st_mode) && (!S_ISREG(status.st_mode) || IsReadOnly(status))) {
    return Attempt::kFailed;
  }
  // Nothing at the name: nothing to hold it. A file that comes there from now on could come as
  // well after a look with a lock, so the look would only cost a failed open for each new name.
  if (!seen && errno == ENOENT) {
    return posix::Rename(made.c_str(), native.c_str()) == 0 ? Attempt::kDone : Attempt::kFailed;
  }
  File old;
  switch (posix::OpenLocked(native, LOCK_EX, false, old)) {
    case posix::Locked::kHeld:
      return Attempt::kHeld;
    case posix::Locked::kFailed:
      return Attempt::kFailed;
    case posix::Locked::kTaken:  // the file at the name now, which may not be the one seen above
    case posix::Locked::kUnlocked:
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

// Write-back starts as the bytes arrive, each mebibyte once it is written, so that the disk works
// while the next bytes are made or copied instead of all at the flush before the name. A hint
// only: where the file system can't, the flush does it all. A smaller file is left to the flush,
// which for files placed together writes them all at once.
bool NewFile::Write(const void* data, std::size_t size) noexcept {
  constexpr std::uint64_t kWriteBackStep = 1024 * 1024;
  if (!file_.Write(data, size)) return false;
  unhinted_ += size;
  if (unhinted_ >= kWriteBackStep) {
    sync_file_range(static_cast<int>(file_.Handle()), 0, 0, SYNC_FILE_RANGE_WRITE);
    unhinted_ = 0;
  }
  return true;
}

// Each file's own flush waits for the disk to empty its cache, its journal's commit having
// mostly been written meanwhile: a few at once share that wait.
const std::size_t NewFile::kFlushesAtOnce = 4;

namespace {

// Whether one flush of the file system that holds the open file writes all its files' data,
// commits their names and sizes and reports any file's write error, so that it can stand for the
// files' own flushes: ext4, XFS and Btrfs do, and since Linux 5.8 it reports the errors of every
// file written since the file it is asked through was opened. Elsewhere (FUSE, network file
// systems) it may return at once having flushed nothing, and each file is flushed itself.
bool FlushOfFileSystemIsWhole(int descriptor) {
  static const bool reports_errors = [] {
    struct utsname system {};
    unsigned major = 0;
    unsigned minor = 0;
    return uname(&system) == 0 && std::sscanf(system.release, "%u.%u", &major, &minor) == 2 &&
           (major > 5 || (major == 5 && minor >= 8));
  }();
  constexpr long kExt4 = 0xEF53;
  constexpr long kXfs = 0x58465342;
  constexpr long kBtrfs = 0x9123683E;
  struct statfs volume {};
  if (!reports_errors || fstatfs(descriptor, &volume) != 0) return false;
  const long type = static_cast<long>(volume.f_type);
  return type == kExt4 || type == kXfs || type == kBtrfs;
}

}  // namespace

// One flush of the file system writes every file's data and commits the journal once, where each
// file's own flush would commit it, or at least have the disk empty its cache, once for each.
bool NewFile::FlushTogether(std::span<NewFile> files) noexcept {
  if (files.empty() || !files.front().file_.IsOpen()) return false;
  const int first = static_cast<int>(files.front().file_.Handle());
  struct stat first_status {};
  if (fstat(first, &first_status) != 0 || !FlushOfFileSystemIsWhole(first)) return false;
  for (const NewFile& file : files) {  // every file on the one file system
    struct stat status {};
    if (!file.file_.IsOpen() || fstat(static_cast<int>(file.file_.Handle()), &status) != 0 ||
        status.st_dev != first_status.st_dev) {
      return false;
    }
  }
  return posix::FlushFileSystem(first) == 0;
}

bool NewFile::FlushData() noexcept {
  if (!file_.IsOpen() || !beside_) return false;
  if (posix::Flush(static_cast<int>(file_.Handle())) != 0 && errno != posix::kNoFlushHere) {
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
  const std::optional<std::uint32_t> named_attributes = beside_->named_attributes;
  beside_.reset();  // at its name now: nothing to remove
  at_name = true;
  if (named_attributes) SetModeOf(file_, *named_attributes);
  const std::string made_in = FolderOf(made);
  folder = made_in.empty() ? std::string(1, '.') : made_in;
  return file_.Close();
}

bool NewFile::FlushFolder(const std::string& folder) {
  return posix::FlushFolder(folder.c_str());
}

void SweepLeftoversIn(const char* folder) {
  const auto native = NativePath(folder);
  if (!native || native->empty()) return;
  SweepLeftovers(native->ends_with('/') ? *native : *native + '/', true);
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
