#pragma once

namespace platform {

// Starts `body` on a new thread that nobody waits for; the end of the process ends it. Returns
// whether the thread came into being.
bool StartDetachedThread(void (*body)());

}  // namespace platform
