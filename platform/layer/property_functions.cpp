// The property functions and the dialog the program calls, on every realisation: the shared access
// to the loaded window, on the window thread.
#include <string>

#include "platform/layer/window_state.h"
#include "platform/process_internal.h"
#include "platform/window.h"

namespace platform::layer {

// Both routes run the same lambda, so the window is looked up on the window thread when the step
// runs, not when the caller asks. The flag tells Reach whether an own property of a destroyed
// window is a fatal error or is ignored.
void AccessLoadedWindow(const WindowAccess& access) {
  const auto run = [&access](bool from_other_thread) {
    WithLoadedWindow(
        [&](WindowState* window, LiveControls& live) { access(window, live, from_other_thread); });
  };
  if (IsMainThread()) {
    run(false);
  } else {
    // Capturing `run` by reference holds because HandToWindowThread returns only once the step has
    // run.
    HandToWindowThread([&run] { run(true); });
  }
}

}  // namespace platform::layer

namespace platform {

int ReadIntegerProperty(std::uint32_t window_id, std::uint32_t control_id, int index) {
  int value = 0;
  // The lambda writes into this frame's `value`, which works because AccessLoadedWindow waits for
  // the access even when another thread runs it.
  layer::AccessLoadedWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    value = layer::ReadInteger(window, live, window_id, control_id, index, other);
  });
  return value;
}

std::string ReadTextProperty(std::uint32_t window_id, std::uint32_t control_id, int index) {
  std::string value;
  layer::AccessLoadedWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    value = layer::ReadText(window, live, window_id, control_id, index, other);
  });
  return value;
}

void WriteIntegerProperty(std::uint32_t window_id, std::uint32_t control_id, int index, int value) {
  layer::AccessLoadedWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    layer::WriteInteger(window, live, window_id, control_id, index, value, other);
  });
}

void WriteTextProperty(std::uint32_t window_id, std::uint32_t control_id, int index,
                       std::string_view value) {
  const std::string copy(value);  // the caller may release its text at once
  layer::AccessLoadedWindow([&](layer::WindowState* window, layer::LiveControls& live, bool other) {
    layer::WriteText(window, live, window_id, control_id, index, copy, other);
  });
}

int OpenDialog(std::uint32_t window_id, std::uint32_t control_id) {
  int result = 0;
  layer::AccessLoadedWindow([&](layer::WindowState* window, layer::LiveControls& live, bool) {
    // Unlike the property functions, a missing or destroyed window is no fatal error here: the
    // result stays 0, as for a cancel.
    if (window == nullptr || window->description->id != window_id || window->destroyed) return;
    layer::ControlState* control = window->Find(control_id);
    if (control == nullptr || control->description->type != ControlType::kCommonDialog) return;
    std::optional<std::string> path = live.RunSaveDialog(*control);
    if (!path) return;
    // Stored only on acceptance, so a cancel keeps the earlier name. ReadTextProperty with
    // kDialogFileName then returns this path.
    control->dialog_file_name = std::move(*path);
    result = 1;
  });
  return result;
}

}  // namespace platform
