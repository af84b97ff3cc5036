// The window's messages: what its controls' clicks and colours, the keys, a change of DPI and its
// closing do, and the message loop.
#include "platform/win32/window_layer.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/layer/text_contrast.h"
#include "platform/layer/window_state.h"
#include "platform/process_internal.h"
#include "platform/win32/fatal_error_owner.h"
#include "platform/win32/loaded_window.h"
#include "platform/win32/ole.h"
#include "platform/win32/system_library.h"
#include "platform/win32/window_parts.h"
#include "platform/window.h"

namespace platform::win32 {
namespace {

std::unique_ptr<LoadedWindow> loaded_window;
// The window's handle for other threads: set once the window is made, null again from its
// destruction on. A handle, unlike the loaded window object, stays safe to use after the window
// is gone: a message sent to a destroyed window returns at once without running anything.
std::atomic<HWND> handle_for_other_threads{nullptr};

Colour ColourOf(COLORREF colour) {
  return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// Labels and the panel show the button-face colour; a label's text has its own colour where that
// can be read on the face, and the theme's text colour otherwise (a high-contrast theme's face is
// black or white, on which a black or blue label would vanish).
LRESULT ColourStatic(LoadedWindow& window, HDC dc, HWND control_window) {
  const layer::ControlState* control = window.ControlOf(control_window);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  if (control != nullptr && control->description->type == ControlType::kLabel) {
    const Colour text =
        layer::ReadableTextColour(control->description->text_colour, ColourOf(face),
                                  ColourOf(GetSysColor(COLOR_BTNTEXT)), window.high_contrast);
    SetTextColor(dc, RGB(text.red, text.green, text.blue));
  }
  SetBkColor(dc, face);
  return reinterpret_cast<LRESULT>(window.FaceBrush());
}

LRESULT CALLBACK PanelProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
      // The panel's controls speak to the window, as if they were its own.
      return SendMessageW(GetParent(hwnd), message, w, l);
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(hwnd, &area);
      FillRect(reinterpret_cast<HDC>(w), &area, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    default:
      return DefWindowProcW(hwnd, message, w, l);
  }
}

void Click(LoadedWindow& window, int id) {
  const int index = id - kFirstControlId;
  if (index < 0 || static_cast<std::size_t>(index) >= window.state.controls.size()) return;
  const layer::ControlState& control = window.state.controls[static_cast<std::size_t>(index)];
  if (control.description->type != ControlType::kButton || control.disabled) return;
  if (EventHandler handler = control.description->on_click) handler();
}

#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  LoadedWindow* window = loaded_window.get();
  if (window == nullptr || window->window != hwnd) return DefWindowProcW(hwnd, message, w, l);
  switch (message) {
    case kRunCallMessage:
      (*reinterpret_cast<const std::function<void()>*>(l))();
      return 1;
    case kInitialiseOleMessage:
      InitialiseOleOnce();  // once the window is up, before a dialog or a screen reader needs it
      return 0;
    case WM_COMMAND:
      if (LOWORD(w) == IDCANCEL) {  // Esc closes the window as its close box does
        DestroyWindow(hwnd);
      } else if (HIWORD(w) == BN_CLICKED) {
        Click(*window, LOWORD(w));
      }
      return 0;
    case DM_GETDEFID: {
      const layer::ControlState* button = window->state.DefaultButtonOfCurrentPage();
      if (button == nullptr || button->disabled) return 0;
      return MAKELRESULT(kFirstControlId + window->state.IndexOf(*button), DC_HASDEFID);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ColourStatic(*window, reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l));
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      const int index = static_cast<int>(item->CtlID) - kFirstControlId;
      if (index >= 0 && static_cast<std::size_t>(index) < window->boxes.size()) {
        if (ScalablePicture* picture = window->boxes[static_cast<std::size_t>(index)].get()) {
          DrawPicture(item->hDC, item->rcItem, *picture);
        } else {
          FillRect(item->hDC, &item->rcItem, window->FaceBrush());
        }
      }
      return TRUE;
    }
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(hwnd, &area);
      FillRect(reinterpret_cast<HDC>(w), &area, window->FaceBrush());
      DrawPicture(reinterpret_cast<HDC>(w), area, window->background);
      return 1;
    }
    case WM_GETDPISCALEDSIZE: {
      // The outer size for the new DPI, from the client area as the window is first made: the
      // system's own suggestion scales the outer rectangle linearly, which leaves the client area
      // a few pixels off.
      *reinterpret_cast<SIZE*>(l) = OuterSize(*window->state.description, LOWORD(w));
      return TRUE;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another scale: laid out for its DPI, in the rectangle the system
      // suggests, which keeps the window where the user dragged it.
      const RECT& suggested = *reinterpret_cast<const RECT*>(l);
      LayOut(*window, LOWORD(w));
      SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
      return 0;
    }
    case WM_SETTINGCHANGE:
      if (w == SPI_SETHIGHCONTRAST) FollowTheme(*window);  // high contrast turned on or off
      return DefWindowProcW(hwnd, message, w, l);
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      FollowTheme(*window);
      return DefWindowProcW(hwnd, message, w, l);
    case WM_HELP:
      return TRUE;  // F1 does nothing
    case WM_DESTROY:
      window->state.destroyed = true;
      handle_for_other_threads.store(nullptr);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, w, l);
  }
}

void RegisterClasses() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = kWindowClass;
  WNDCLASSEXW panel_class = window_class;
  panel_class.lpfnWndProc = PanelProcedure;
  panel_class.lpszClassName = kPanelClass;
  if (RegisterClassExW(&window_class) == 0 || RegisterClassExW(&panel_class) == 0) {
    CantBuild("无法注册窗口类");
  }
}

// The controls that can take the focus now, in the order Tab visits them.
std::vector<HWND> TabOrder(LoadedWindow& window) {
  std::vector<const layer::ControlState*> focusable;
  for (std::size_t i = 0; i < window.controls.size(); ++i) {
    HWND control = window.controls[i];
    if (control != nullptr && (GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0 &&
        IsWindowVisible(control) && IsWindowEnabled(control)) {
      focusable.push_back(&window.state.controls[i]);
    }
  }
  layer::SortInTabOrder(focusable);
  std::vector<HWND> order;
  for (const layer::ControlState* control : focusable) {
    order.push_back(window.controls[window.state.IndexOf(*control)]);
  }
  return order;
}

// The progress bar of the page shown, while it can take the focus; null where there is none.
HWND ProgressBarShown(LoadedWindow& window) {
  for (std::size_t i = 0; i < window.controls.size(); ++i) {
    HWND control = window.controls[i];
    if (control != nullptr &&
        window.state.controls[i].description->type == ControlType::kProgressBar &&
        IsWindowVisible(control) && IsWindowEnabled(control)) {
      return control;
    }
  }
  return nullptr;
}

}  // namespace

void KeepSomethingFocused(LoadedWindow& window, HWND leaving) {
  std::vector<HWND> order = TabOrder(window);
  std::erase(order, leaving);
  const HWND focus = GetFocus();
  const HWND keeper = order.empty() ? ProgressBarShown(window) : order.front();
  if (keeper == nullptr ||
      (focus != leaving && (focus == keeper || std::ranges::find(order, focus) != order.end()))) {
    return;
  }
  SetFocus(keeper);
}

namespace {

void MoveFocus(LoadedWindow& window, bool backwards) {
  const std::vector<HWND> order = TabOrder(window);
  if (order.empty()) return;
  const auto at = std::find(order.begin(), order.end(), GetFocus());
  std::size_t next = 0;
  if (at != order.end()) {
    const auto here = static_cast<std::size_t>(at - order.begin());
    next = backwards ? (here + order.size() - 1) % order.size() : (here + 1) % order.size();
  }
  SetFocus(order[next]);
}

// Keys the window handles before the focused control sees them: Enter presses the default
// button of the page shown wherever the focus is (and does nothing where there is none), Tab
// moves the focus, Esc closes. Whether the key was handled.
bool HandleKey(LoadedWindow& window, const MSG& message) {
  // While no control has the focus (the focused one was disabled, as Install is while the
  // installation runs), the system gives the window its keys as system keys without Alt; they
  // mean there what they mean anywhere, so that Esc still closes.
  const bool without_focus = message.message == WM_SYSKEYDOWN && message.hwnd == window.window &&
                             (message.lParam & (LPARAM{1} << 29)) == 0;
  if ((message.message != WM_KEYDOWN && !without_focus) || window.state.destroyed) return false;
  if (message.hwnd != window.window && !IsChild(window.window, message.hwnd)) return false;
  switch (message.wParam) {
    case VK_RETURN:
      if (layer::ControlState* button = window.state.DefaultButtonOfCurrentPage()) {
        HWND live = window.controls[window.state.IndexOf(*button)];
        if (live != nullptr && IsWindowVisible(live) && IsWindowEnabled(live)) {
          SendMessageW(live, BM_CLICK, 0, 0);
        }
      }
      return true;
    case VK_TAB:
      MoveFocus(window, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
      return true;
    case VK_ESCAPE:
      DestroyWindow(window.window);
      return true;
    default:
      return false;
  }
}

}  // namespace

HWND LoadedWindow::PanelWindow() {
  layer::ControlState* panel = state.Panel();
  return panel == nullptr ? nullptr : controls[state.IndexOf(*panel)];
}

layer::ControlState* LoadedWindow::ControlOf(HWND hwnd) {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i] == hwnd && hwnd != nullptr) return &state.controls[i];
  }
  return nullptr;
}

void AdoptWindow(std::unique_ptr<LoadedWindow> window) {
  loaded_window = std::move(window);
  handle_for_other_threads.store(loaded_window->window);
}

LoadedWindow* CurrentWindow() {
  return loaded_window.get();
}

HWND WindowHandleForOtherThreads() noexcept {
  return handle_for_other_threads.load();
}

void ReleaseWindow() {
  handle_for_other_threads.store(nullptr);
  if (loaded_window != nullptr && loaded_window->window != nullptr &&
      !loaded_window->state.destroyed) {
    DestroyWindow(loaded_window->window);
  }
  loaded_window.reset();
}

void PrepareWindowLayer() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  win32::CommonControlsFunction<decltype(InitCommonControlsEx)>("InitCommonControlsEx")(&controls);
  RegisterClasses();
  SetShutdownHooks(ReleaseWindow, nullptr);
  SetFatalErrorOwner(WindowHandleForOtherThreads);
}

namespace {

// One message through the window's keyboard pre-handling, then the dialog manager's, then to
// its window.
void Dispatch(MSG& message) {
  LoadedWindow* window = loaded_window.get();
  if (window != nullptr && HandleKey(*window, message)) return;
  if (window != nullptr && !window->state.destroyed && IsDialogMessageW(window->window, &message)) {
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace

void ProcessPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) return;
    Dispatch(message);
  }
}

}  // namespace platform::win32

namespace platform {

void RunMessageLoop() {
  using namespace win32;
  if (loaded_window == nullptr || loaded_window->state.destroyed) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
}

}  // namespace platform
