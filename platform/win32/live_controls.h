/*
 * Links the shared property access to the window's real controls. The Apply methods push state
 * that is already stored, while the WriteOwn methods store a value and then show it. Without a
 * live control, reads fall back to the stored value.
 */
#pragma once

#include "platform/layer/window_state.h"
#include "platform/win32/loaded_window.h"

namespace platform::win32 {

// The loaded window's live Windows controls, as the shared property access drives them.
class Win32Controls final : public layer::LiveControls {
 public:
  explicit Win32Controls(LoadedWindow& window) : window_(window) {}
  void ApplyGeometry(const layer::ControlState& control) override;
  void ApplyVisibility(const layer::ControlState& control) override;
  void ApplyDisabled(const layer::ControlState& control) override;
  void PageToShow(int page) override;
  void PageShown() override;
  int ReadOwnInteger(const layer::ControlState& control, int index) override;
  std::string ReadOwnText(const layer::ControlState& control, int index) override;
  // Clamped to 0 to 100 before it is stored: 250 becomes 100, -5 becomes 0.
  void WriteOwnInteger(const layer::ControlState& control, int index, int value) override;
  void WriteOwnText(const layer::ControlState& control, int index,
                    const std::string& value) override;
  std::optional<std::string> RunSaveDialog(const layer::ControlState& control) override;

 private:
  // The control's index in window_.state also picks its handle, so both arrays must keep one
  // order.
  HWND Live(const layer::ControlState& control) const;
  LoadedWindow& window_;
};

}  // namespace platform::win32
