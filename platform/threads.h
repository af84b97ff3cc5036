#pragma once

namespace platform {

// Starts `body` on a new thread that nobody waits for; the end of the process ends it. Returns
// whether the thread came into being.
bool StartDetachedThread(void (*body)());

// The processors this process may run on (its affinity, not merely the machine's count); at
// least 1.
unsigned UsableProcessors() noexcept;

}  // namespace platform
