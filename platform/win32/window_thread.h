#pragma once

#include <functional>
#include <type_traits>

#include "platform/process_internal.h"

namespace platform::win32 {

// Once the window has been destroyed the process is ending; a call from another thread then
// waits for the end rather than meet a destroyed window.
[[noreturn]] void WaitForTheProcessToEnd();

// Hands `step` to the window thread with a private message sent to the window, and returns once
// the window thread has run it; it runs during a modal dialog too. When the window is gone before
// the step could run, this waits for the end of the process.
void RunOnWindowThreadAndWait(const std::function<void()>& step);

// Runs `step` on the window thread and returns its result: at once on that thread, otherwise
// handed to it and waited for. `step` gets whether it was handed over from another thread.
template <typename Step>
auto OnWindowThread(Step step) -> std::invoke_result_t<Step, bool> {
  using Result = std::invoke_result_t<Step, bool>;
  if (IsMainThread()) return step(false);
  if constexpr (std::is_void_v<Result>) {
    RunOnWindowThreadAndWait([&step] { step(true); });
  } else {
    Result result{};
    RunOnWindowThreadAndWait([&step, &result] { result = step(true); });
    return result;
  }
}

}  // namespace platform::win32
