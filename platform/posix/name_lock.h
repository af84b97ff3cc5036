#pragma once

#include <string>

#include "platform/files.h"

// The layer's locks on Linux: a file made for writing holds an exclusive flock and a file opened
// for reading a shared one, so holders that Windows keeps apart (no sharing; reading while
// another replaces the file) keep each other out here too. A lock counts only while it is on the
// file that stands at the name: one taken on a file replaced meanwhile is taken again.
namespace platform::posix {

enum class Lock {
  kTaken,
  kHeld,       // another holds the file
  kNoLocking,  // the file system refuses the lock for another reason (NFS refuses an exclusive
               // lock on a file open for reading; ENOLCK, EOPNOTSUPP ...): no one is waited for
};

// flock(2) without waiting.
Lock TryLock(int descriptor, int operation);

// Whether the open file is the one at `native`: the name itself, or with `follow` what a link
// there leads to.
bool StandsAt(int descriptor, const std::string& native, bool follow);

enum class Locked {
  kTaken,
  kUnlocked,  // open, but the file system refuses locks (Lock::kNoLocking): no holder is known
  kHeld,
  kGone,
  kFailed,
};

// Opens the regular file at `native` (with `follow`, what a link there leads to) for reading and
// locks it (`operation`: LOCK_SH or LOCK_EX), so that the lock is on the file at the name: kGone
// when nothing is there (or, without `follow`, a link), kFailed for anything else than a regular
// file or when the name keeps changing under it. The file is left in `file` when taken or
// unlocked.
Locked OpenLocked(const std::string& native, int operation, bool follow, File& file);

}  // namespace platform::posix
