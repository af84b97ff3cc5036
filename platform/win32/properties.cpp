// The loaded window's state and live controls, reached on the window thread: calls from other
// threads are handed over by a message sent to the window and waited for.
#include <windows.h>

#include <atomic>

#include "platform/layer/window_state.h"
#include "platform/process_internal.h"
#include "platform/win32/live_controls.h"
#include "platform/win32/loaded_window.h"
#include "platform/win32/window_layer.h"
#include "platform/win32/window_thread.h"

namespace platform::win32 {

namespace {
std::atomic<int> threads_waiting_for_the_end{0};
}  // namespace

void WaitForTheProcessToEnd() {
  threads_waiting_for_the_end.fetch_add(1);
  for (;;) Sleep(INFINITE);
}

int ThreadsWaitingForTheEnd() noexcept {
  return threads_waiting_for_the_end.load();
}

}  // namespace platform::win32

namespace platform::layer {

void WithLoadedWindow(const LoadedWindowUse& use) {
  UseLoadedWindow<win32::Win32Controls>(win32::CurrentWindow(), use);
}

// SendMessageW returns once the window procedure has handled the message, during a modal dialog
// too; for a window destroyed meanwhile it returns at once without running anything. Only the
// window's handle is read here, never the loaded window, which a close may free meanwhile.
void HandToWindowThread(const std::function<void()>& step) {
  const HWND window = win32::WindowHandleForOtherThreads();
  if (window == nullptr || ShutdownUnderWay()) win32::WaitForTheProcessToEnd();
  bool ran = false;
  const std::function<void()> marked = [&step, &ran] {
    step();
    ran = true;
  };
  SendMessageW(window, win32::kRunCallMessage, 0, reinterpret_cast<LPARAM>(&marked));
  if (!ran) win32::WaitForTheProcessToEnd();
}

}  // namespace platform::layer
