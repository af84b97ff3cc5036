/*
 * Finds widgets by control id and holds the process-wide closed flag, which is atomic so that
 * threads other than the window thread can read it.
 */
#include "platform/qt/loaded_window.h"

#include <atomic>

namespace platform::qt {
namespace {

std::atomic<bool> window_closed{false};

}  // namespace

QWidget* LoadedWindow::Widget(std::uint32_t control_id) {
  const ControlState* control = state.Find(control_id);
  return control == nullptr ? nullptr : Widget(*control);
}

bool WindowClosed() noexcept {
  return window_closed.load();
}

void MarkWindowClosed() noexcept {
  window_closed.store(true);
}

void MarkWindowOpen() noexcept {
  window_closed.store(false);
}

}  // namespace platform::qt
