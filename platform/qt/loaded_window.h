#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/layer/window_state.h"

namespace platform::qt {

using layer::ControlState;
using layer::kDialogNameLimit;

// The one window the program loads: the stored values every realisation keeps, and the widgets
// beside them, one per control in the description's order (none for the two components). Lives
// on the window thread; other threads reach it only through calls handed to that thread.
struct LoadedWindow {
  explicit LoadedWindow(const WindowDescription& description) : state(description) {}

  layer::WindowState state;
  std::unique_ptr<QWidget> window;
  std::vector<QPointer<QWidget>> widgets;

  QWidget* Widget(const ControlState& control) const {
    return widgets[state.IndexOf(control)].data();
  }
  // The widget of the control with `control_id`, or null.
  QWidget* Widget(std::uint32_t control_id);
};

// The loaded window, or null before LoadStartupWindow and after the window layer is released.
LoadedWindow* CurrentWindow();

// Set once the window has been closed: the process is ending. Readable from any thread.
bool WindowClosed() noexcept;
void MarkWindowClosed() noexcept;
// A newly built window is open again.
void MarkWindowOpen() noexcept;

// The loaded window's widgets, as the shared property access drives them.
class QtControls final : public layer::LiveControls {
 public:
  explicit QtControls(LoadedWindow& window) : window_(window) {}
  void ApplyGeometry(const ControlState& control) override;
  void ApplyVisibility(const ControlState& control) override;
  void ApplyDisabled(const ControlState& control) override;
  // The focus stays where it was while the control holding it is still shown and enabled;
  // otherwise the first control that Tab reaches takes it.
  void PageShown() override;
  int ReadOwnInteger(const ControlState& control, int index) override;
  std::string ReadOwnText(const ControlState& control, int index) override;
  void WriteOwnInteger(const ControlState& control, int index, int value) override;
  void WriteOwnText(const ControlState& control, int index, const std::string& value) override;
  std::optional<std::string> RunSaveDialog(const ControlState& control) override;

 private:
  LoadedWindow& window_;
};

}  // namespace platform::qt
