#pragma once

#include <chrono>
#include <functional>

// Files that something else holds for a moment: a virus scanner or the search indexer looking at
// a file just written, a sync client uploading one, another copy of the program writing the same
// name. Each file operation that a holder refuses is tried again after a short pause, for a
// bounded time, on every system.
namespace platform {

enum class Attempt {
  kDone,    // it worked
  kHeld,    // someone holds the file: worth another try
  kFailed,  // it can't work (read-only, a folder at the name, no permission, no room ...)
};

// Long enough for a scanner's look at a new file (well under a second for the few megabytes
// written here; a slow on-access scan or an upload's hashing takes a second or two), short
// enough that the user doesn't take a still progress bar for a hung program.
inline constexpr std::chrono::milliseconds kHoldBound{5000};

// Runs `attempt` until it is done or fails; while it reports a hold, again after pauses that
// grow from 10 ms to 250 ms, until `bound` has passed since the first try, or what is left of the
// thread's shared bound (files.h: SharedHoldBound) if that is less. True when done.
bool WaitOutHolds(const std::function<Attempt()>& attempt,
                  std::chrono::milliseconds bound = kHoldBound);

}  // namespace platform
