// The loaded window's state and live controls, reached on the window thread: calls from other
// threads are handed over by a message sent to the window and waited for.
#include <windows.h>

#include "platform/layer/window_state.h"
#include "platform/win32/live_controls.h"
#include "platform/win32/loaded_window.h"
#include "platform/win32/window_layer.h"
#include "platform/win32/window_thread.h"
#include "platform/window.h"

namespace platform::win32 {

void WaitForTheProcessToEnd() {
  for (;;) Sleep(INFINITE);
}

void RunOnWindowThreadAndWait(const std::function<void()>& step) {
  LoadedWindow* window = CurrentWindow();
  if (WindowClosed() || ShutdownUnderWay() || window == nullptr) WaitForTheProcessToEnd();
  bool ran = false;
  const std::function<void()> marked = [&step, &ran] {
    step();
    ran = true;
  };
  // SendMessageW returns once the window procedure has handled the message; for a window that
  // is destroyed meanwhile it returns at once without running anything.
  SendMessageW(window->window, kRunCallMessage, 0, reinterpret_cast<LPARAM>(&marked));
  if (!ran) WaitForTheProcessToEnd();
}

}  // namespace platform::win32

namespace platform::layer {

void AccessLoadedWindow(const WindowAccess& access) {
  win32::OnWindowThread([&access](bool from_other_thread) {
    win32::LoadedWindow* window = win32::CurrentWindow();
    if (window == nullptr) {
      NoLiveControls none;
      return access(nullptr, none, from_other_thread);
    }
    win32::Win32Controls live(*window);
    access(&window->state, live, from_other_thread);
  });
}

}  // namespace platform::layer
