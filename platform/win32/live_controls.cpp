#include "platform/win32/live_controls.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/accessibility.h"
#include "platform/win32/accessible_object.h"
#include "platform/win32/dpi.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_parts.h"
#include "platform/window.h"

namespace platform::win32 {
namespace {

// A control's text as GBK; a text that can't be written in GBK reads as empty.
std::string TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return WideToGbk(text).value_or(std::string());
}

void SetText(HWND hwnd, const std::string& gbk) {
  SetWindowTextW(hwnd, GbkToWide(gbk).value_or(std::wstring()).c_str());
}

// A type's own values are stored as well as shown: the stored ones are the truth until the
// control is made, when its page first shows.
bool HasText(const layer::ControlState& control, int index) {
  const ControlType type = control.description->type;
  return (type == ControlType::kEditBox && index == kEditBoxText) ||
         (type == ControlType::kButton && index == kButtonCaption) ||
         (type == ControlType::kLabel && index == kLabelCaption);
}
bool IsPosition(const layer::ControlState& control, int index) {
  return control.description->type == ControlType::kProgressBar && index == kProgressBarPosition;
}

}  // namespace

HWND Win32Controls::Live(const layer::ControlState& control) const {
  return window_.controls[window_.state.IndexOf(control)];
}

// The stored place is in 96-dpi units, as the description's; the live control is at the
// window's DPI.
void Win32Controls::ApplyGeometry(const layer::ControlState& control) {
  if (HWND hwnd = Live(control)) {
    const RECT box =
        ScaleBox(control.left, control.top, control.width, control.height, window_.dpi);
    MoveWindow(hwnd, box.left, box.top, box.right - box.left, box.bottom - box.top, TRUE);
  }
}

void Win32Controls::ApplyVisibility(const layer::ControlState& control) {
  if (HWND hwnd = Live(control)) {
    // Shown without being activated: the focus stays where it was.
    ShowWindow(hwnd, window_.state.ShouldShow(control) ? SW_SHOWNA : SW_HIDE);
  }
}

// A focused control about to be disabled hands the focus on first (the system would leave
// nothing focused, and a screen reader silent); one enabled takes it back from the progress bar
// that kept it meanwhile.
void Win32Controls::ApplyDisabled(const layer::ControlState& control) {
  HWND hwnd = Live(control);
  if (hwnd == nullptr) return;
  if (control.disabled && GetFocus() == hwnd) KeepSomethingFocused(window_, hwnd);
  EnableWindow(hwnd, control.disabled ? FALSE : TRUE);
  if (!control.disabled) KeepSomethingFocused(window_);
}

void Win32Controls::PageToShow(int page) {
  MakeControlsOf(window_, page);
}

// The focus is announced once the new page shows, wherever it is: the focused control's
// description carries the page's texts, so a reader reads the page (or the result) with it.
void Win32Controls::PageShown() {
  KeepSomethingFocused(window_);
  if (HWND panel = window_.PanelWindow())
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (HWND focus = GetFocus(); focus != nullptr && window_.ControlOf(focus) != nullptr) {
    AccessibleFocusAnnounced(focus);
  }
}

int Win32Controls::ReadOwnInteger(const layer::ControlState& control, int index) {
  if (!IsPosition(control, index)) return 0;
  HWND hwnd = Live(control);
  return hwnd == nullptr ? control.position
                         : static_cast<int>(SendMessageW(hwnd, PBM_GETPOS, 0, 0));
}

std::string Win32Controls::ReadOwnText(const layer::ControlState& control, int index) {
  if (!HasText(control, index)) return {};
  HWND hwnd = Live(control);
  return hwnd == nullptr ? control.text : TextOf(hwnd);  // the user may have typed meanwhile
}

void Win32Controls::WriteOwnInteger(const layer::ControlState& control, int index, int value) {
  if (!IsPosition(control, index)) return;
  // The bar's range is 0 to 100; a position is a 16-bit value first.
  const int position = std::clamp(std::clamp(value, 0, 32767), 0, 100);
  window_.state.controls[window_.state.IndexOf(control)].position = position;
  if (HWND hwnd = Live(control)) {
    const auto before = SendMessageW(hwnd, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    UpdateWindow(hwnd);
    if (before != position) AccessibleValueChanged(hwnd);
  }
}

void Win32Controls::WriteOwnText(const layer::ControlState& control, int index,
                                 const std::string& value) {
  if (!HasText(control, index)) return;
  window_.state.controls[window_.state.IndexOf(control)].text = value;
  HWND hwnd = Live(control);
  if (hwnd == nullptr) return;
  SetText(hwnd, value);
  if (control.description->type == ControlType::kLabel) LabelCaptionChanged(window_, control);
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
}

}  // namespace platform::win32
