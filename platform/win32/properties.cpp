// Property access on Windows: the shared look-up and stored values, the live controls, and the
// hand-over of calls from other threads through a message sent to the window.
#include <windows.h>

#include <string>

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

namespace {

template <typename Access>
auto OnWindow(Access access) {
  return OnWindowThread([&access](bool from_other_thread) {
    LoadedWindow* window = CurrentWindow();
    if (window == nullptr) {
      layer::NoLiveControls none;
      return access(nullptr, none, from_other_thread);
    }
    Win32Controls live(*window);
    return access(&window->state, live, from_other_thread);
  });
}

}  // namespace
}  // namespace platform::win32

namespace platform {

int ReadIntegerProperty(std::uint32_t window_id, std::uint32_t control_id, int index) {
  return win32::OnWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    return layer::ReadInteger(window, live, window_id, control_id, index, other);
  });
}

std::string ReadTextProperty(std::uint32_t window_id, std::uint32_t control_id, int index) {
  return win32::OnWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    return layer::ReadText(window, live, window_id, control_id, index, other);
  });
}

void WriteIntegerProperty(std::uint32_t window_id, std::uint32_t control_id, int index, int value) {
  win32::OnWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    layer::WriteInteger(window, live, window_id, control_id, index, value, other);
  });
}

void WriteTextProperty(std::uint32_t window_id, std::uint32_t control_id, int index,
                       std::string_view value) {
  const std::string copy(value);  // the caller may release its text at once
  win32::OnWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    layer::WriteText(window, live, window_id, control_id, index, copy, other);
  });
}

}  // namespace platform
