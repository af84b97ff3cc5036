#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/layer/window_state.h"
#include "platform/picture/picture.h"

namespace platform::win32 {

// A GDI object, deleted when it goes.
struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
using GdiObject = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, GdiObjectDeleter>;

struct IconDeleter {
  void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
};
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// A decoded picture and, once it has been drawn larger than it is, itself enlarged smoothly to
// that size.
struct ScalablePicture {
  Picture source;
  Picture enlarged;
};

// The one window the program loads: the stored values every realisation keeps, and the live
// Windows controls beside them, one per control in the description's order (null for the two
// components and for the controls of pages not yet shown). Lives on the window thread.
struct LoadedWindow {
  explicit LoadedWindow(const WindowDescription& description) : state(description) {}

  layer::WindowState state;
  HWND window = nullptr;
  std::vector<HWND> controls;
  UINT dpi = 96;                 // what the window is laid out for
  std::vector<GdiObject> fonts;  // the fonts made for the window and its controls at that DPI
  GdiObject face_brush;          // the button-face colour
  bool high_contrast = false;    // as the system said when the window was made or last changed
  Icon icon;
  ScalablePicture background;                           // blended, stretched when drawn
  std::vector<std::unique_ptr<ScalablePicture>> boxes;  // per control: a picture box's picture

  HBRUSH FaceBrush() const { return static_cast<HBRUSH>(face_brush.get()); }
  HWND PanelWindow();
  // The control whose live window is `hwnd`, or null.
  layer::ControlState* ControlOf(HWND hwnd);
};

// The loaded window, or null before LoadStartupWindow and after the window layer is released.
LoadedWindow* CurrentWindow();

// The focus stays where it is while the control holding it can still take it; otherwise the
// first control that Tab reaches takes it, and where there is none (Cancel disabled while the
// installation runs) the page's progress bar, which says what is happening: a keyboard or screen
// reader user is never left with nothing focused. `leaving`: a control about to be disabled or
// hidden, which no longer counts.
void KeepSomethingFocused(LoadedWindow& window, HWND leaving = nullptr);

// The window's handle for other threads, which never touch the loaded window object itself (the
// window thread may free it at any time): null before the window is made and from its
// destruction on, when the process is ending.
HWND WindowHandleForOtherThreads() noexcept;

}  // namespace platform::win32
