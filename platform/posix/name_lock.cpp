#include "platform/posix/name_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/common/file_faults.h"

namespace platform::posix {

Lock TryLock(int descriptor, int operation) {
  for (;;) {
    if (const auto refused =
            FaultBefore(FileOperation::kLock, {ENOLCK, EOPNOTSUPP, EIO, EOPNOTSUPP}).error) {
      errno = static_cast<int>(*refused);
    } else if (flock(descriptor, operation | LOCK_NB) == 0) {
      return Lock::kTaken;
    }
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? Lock::kHeld : Lock::kNoLocking;
  }
}

bool StandsAt(int descriptor, const std::string& native, bool follow) {
  struct stat open_file {};
  struct stat at_name {};
  const int found = follow ? stat(native.c_str(), &at_name) : lstat(native.c_str(), &at_name);
  return fstat(descriptor, &open_file) == 0 && found == 0 && open_file.st_dev == at_name.st_dev &&
         open_file.st_ino == at_name.st_ino;
}

Locked OpenLocked(const std::string& native, int operation, bool follow, File& file) {
  // Another copy replacing the name between the open and the lock sends us round again; a name
  // that changes this often is given up rather than chased for ever.
  for (int round = 0; round < 64; ++round) {
    const int descriptor =
        open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    File opened(descriptor);
    struct stat status {};
    if (!opened.IsOpen()) {
      if (errno == ENOENT || (errno == ELOOP && !follow)) return Locked::kGone;
      return Locked::kFailed;
    }
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return Locked::kFailed;
    const Lock lock = TryLock(descriptor, operation);
    if (lock == Lock::kHeld) return Locked::kHeld;
    if (!StandsAt(descriptor, native, follow)) continue;  // replaced between the open and the lock
    file = std::move(opened);
    return lock == Lock::kTaken ? Locked::kTaken : Locked::kUnlocked;
  }
  return Locked::kFailed;
}

}  // namespace platform::posix
