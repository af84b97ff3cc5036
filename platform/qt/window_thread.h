#pragma once

#include <QApplication>
#include <QMetaObject>

#include <type_traits>

#include "platform/process_internal.h"
#include "platform/qt/loaded_window.h"

namespace platform::qt {

// Once the window has been closed the process is ending; a call from another thread then waits
// for the end rather than meet a destroyed window.
[[noreturn]] void WaitForTheProcessToEnd();

// Runs `step` on the window thread and returns its result: at once on that thread, otherwise
// handed to it and waited for, so a change is made before the call returns. `step` gets whether
// it was handed over from another thread.
template <typename Step>
auto OnWindowThread(Step step) -> std::invoke_result_t<Step, bool> {
  using Result = std::invoke_result_t<Step, bool>;
  if (IsMainThread()) return step(false);
  if (WindowClosed() || ShutdownUnderWay()) WaitForTheProcessToEnd();
  if constexpr (std::is_void_v<Result>) {
    QMetaObject::invokeMethod(
        QApplication::instance(), [&step] { step(true); }, Qt::BlockingQueuedConnection);
  } else {
    Result result{};
    QMetaObject::invokeMethod(
        QApplication::instance(), [&step, &result] { result = step(true); },
        Qt::BlockingQueuedConnection);
    return result;
  }
}

}  // namespace platform::qt
