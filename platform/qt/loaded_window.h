#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_description.h"

namespace platform::qt {

// The save dialog's name buffer holds 260 bytes: names and paths of up to 259.
inline constexpr std::size_t kDialogNameLimit = 259;

// A control as the window holds it: its description, its widget (none for the components) and
// the stored values of the common properties.
struct ControlState {
  const ControlDescription* description = nullptr;
  QPointer<QWidget> widget;
  bool visible = true;  // the stored visible flag
  bool disabled = false;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string tag;
  int mouse_pointer = 0;
  std::string dialog_file_name;  // common dialog, GBK
};

// The one window the program loads. Lives on the window thread; other threads reach it only
// through calls handed to that thread.
struct LoadedWindow {
  const WindowDescription* description = nullptr;
  std::unique_ptr<QWidget> window;
  std::vector<ControlState> controls;
  int current_page = 0;
  int page_count = 1;
  bool destroyed = false;  // closed by the user; its widgets are only kept until the shutdown

  ControlState* Find(std::uint32_t control_id);
  ControlState* Panel();
  // The default button of the page shown, if any.
  ControlState* DefaultButtonOfCurrentPage();
};

// The loaded window, or null before LoadStartupWindow and after the window layer is released.
LoadedWindow* CurrentWindow();

// Set once the window has been closed: the process is ending. Readable from any thread.
bool WindowClosed() noexcept;
void MarkWindowClosed() noexcept;
// A newly built window is open again.
void MarkWindowOpen() noexcept;

// Shows page `page` (clamped to the panel's pages): hides every control of the other pages and
// shows those of `page` whose visible flag is set. The focus stays where it was while the control
// holding it is still shown and enabled; otherwise the first control that Tab reaches takes it.
void ShowPage(LoadedWindow& window, int page);

// Shows or hides one control's widget as its page and its visible flag say.
void ApplyVisibility(LoadedWindow& window, ControlState& control);

}  // namespace platform::qt
