#pragma once

namespace platform::qt {

// Once the window has been closed the process is ending; a call from another thread then waits
// for the end rather than meet a destroyed window.
[[noreturn]] void WaitForTheProcessToEnd();

// How many threads wait in WaitForTheProcessToEnd: for tests that must know a late call is held.
int ThreadsWaitingForTheEnd() noexcept;

// The window thread's side of the hand-over: made on the window thread once the application
// object exists, stopped before it goes.
void StartHandOver();
void StopHandOver();

}  // namespace platform::qt
