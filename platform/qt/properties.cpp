// The loaded window's state and widgets, reached on the window thread: calls from other threads
// are handed to it and waited for.
#include "platform/layer/window_state.h"
#include "platform/qt/loaded_window.h"
#include "platform/qt/window_thread.h"

namespace platform::layer {

void AccessLoadedWindow(const WindowAccess& access) {
  qt::OnWindowThread([&access](bool from_other_thread) {
    qt::LoadedWindow* window = qt::CurrentWindow();
    if (window == nullptr) {
      NoLiveControls none;
      return access(nullptr, none, from_other_thread);
    }
    qt::QtControls live(*window);
    access(&window->state, live, from_other_thread);
  });
}

}  // namespace platform::layer
