// The loaded window's state and widgets, reached on the window thread.
#include "platform/layer/window_state.h"
#include "platform/qt/loaded_window.h"

namespace platform::layer {

void WithLoadedWindow(const std::function<void(WindowState* window, LiveControls& live)>& use) {
  qt::LoadedWindow* window = qt::CurrentWindow();
  if (window == nullptr) {
    NoLiveControls none;
    use(nullptr, none);
    return;
  }
  qt::QtControls live(*window);
  use(&window->state, live);
}

}  // namespace platform::layer
