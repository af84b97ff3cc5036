#pragma once

#include <functional>
#include <type_traits>

#include "platform/process_internal.h"
#include "platform/qt/loaded_window.h"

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

// Hands `step` to the window thread and waits until the window thread has run it. The step is
// queued under a standard mutex and the waiting is on a standard condition variable, so the
// order of what either thread did is plain to ThreadSanitizer as well.
void RunOnWindowThreadAndWait(const std::function<void()>& step);

// Runs `step` on the window thread and returns its result: at once on that thread, otherwise
// handed to it and waited for, so a change is made before the call returns. `step` gets whether
// it was handed over from another thread.
template <typename Step>
auto OnWindowThread(Step step) -> std::invoke_result_t<Step, bool> {
  using Result = std::invoke_result_t<Step, bool>;
  if (IsMainThread()) return step(false);
  if (WindowClosed() || ShutdownUnderWay()) WaitForTheProcessToEnd();
  if constexpr (std::is_void_v<Result>) {
    RunOnWindowThreadAndWait([&step] { step(true); });
  } else {
    Result result{};
    RunOnWindowThreadAndWait([&step, &result] { result = step(true); });
    return result;
  }
}

}  // namespace platform::qt
