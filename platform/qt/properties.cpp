// Property access on Linux: the shared look-up and stored values over the window's widgets, with
// calls from other threads handed to the window thread.
#include <string>

#include "platform/layer/window_state.h"
#include "platform/qt/loaded_window.h"
#include "platform/qt/window_thread.h"
#include "platform/window.h"

namespace platform::qt {
namespace {

// Runs `access` on the window thread with the loaded window's state and widgets.
template <typename Access>
auto OnWindow(Access access) {
  return OnWindowThread([&access](bool from_other_thread) {
    LoadedWindow* window = CurrentWindow();
    if (window == nullptr) {
      layer::NoLiveControls none;
      return access(nullptr, none, from_other_thread);
    }
    QtControls live(*window);
    return access(&window->state, live, from_other_thread);
  });
}

}  // namespace
}  // namespace platform::qt

namespace platform {

int ReadIntegerProperty(std::uint32_t window_id, std::uint32_t control_id, int index) {
  return qt::OnWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    return layer::ReadInteger(window, live, window_id, control_id, index, other);
  });
}

std::string ReadTextProperty(std::uint32_t window_id, std::uint32_t control_id, int index) {
  return qt::OnWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    return layer::ReadText(window, live, window_id, control_id, index, other);
  });
}

void WriteIntegerProperty(std::uint32_t window_id, std::uint32_t control_id, int index, int value) {
  qt::OnWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    layer::WriteInteger(window, live, window_id, control_id, index, value, other);
  });
}

void WriteTextProperty(std::uint32_t window_id, std::uint32_t control_id, int index,
                       std::string_view value) {
  const std::string copy(value);  // the caller may release its text at once
  qt::OnWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    layer::WriteText(window, live, window_id, control_id, index, copy, other);
  });
}

}  // namespace platform
