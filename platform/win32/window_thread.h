#pragma once

namespace platform::win32 {

// Once the window has been destroyed the process is ending; a call from another thread then
// waits for the end rather than meet a destroyed window.
[[noreturn]] void WaitForTheProcessToEnd();

// How many threads wait so: for tests.
int ThreadsWaitingForTheEnd() noexcept;

}  // namespace platform::win32
