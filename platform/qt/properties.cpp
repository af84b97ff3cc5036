// The loaded window's state and widgets, reached on the window thread.
#include "platform/layer/window_state.h"
#include "platform/qt/loaded_window.h"

namespace platform::layer {

void WithLoadedWindow(const LoadedWindowUse& use) {
  UseLoadedWindow<qt::QtControls>(qt::CurrentWindow(), use);
}

}  // namespace platform::layer
