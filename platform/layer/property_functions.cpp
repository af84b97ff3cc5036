// The property functions the program calls, on every realisation: the shared access to the loaded
// window, run where the realisation runs it.
#include <string>

#include "platform/layer/window_state.h"
#include "platform/window.h"

namespace platform {

int ReadIntegerProperty(std::uint32_t window_id, std::uint32_t control_id, int index) {
  int value = 0;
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

}  // namespace platform
