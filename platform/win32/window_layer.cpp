#include "platform/win32/window_layer.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "platform/fatal_error.h"
#include "platform/layer/window_state.h"
#include "platform/picture/icon.h"
#include "platform/picture/picture.h"
#include "platform/picture/resize.h"
#include "platform/process_internal.h"
#include "platform/text_codec.h"
#include "platform/win32/accessibility.h"
#include "platform/win32/dpi.h"
#include "platform/win32/fatal_error_owner.h"
#include "platform/win32/live_controls.h"
#include "platform/win32/loaded_window.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"
#include "platform/window.h"

namespace platform::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"VelomarkSetupWindow";
constexpr wchar_t kPanelClass[] = L"VelomarkSetupPanel";
constexpr int kFirstControlId = 1000;  // a control's id in WM_COMMAND: this plus its index

std::unique_ptr<LoadedWindow> loaded_window;
// The window's handle for other threads: set once the window is made, null again from its
// destruction on. A handle, unlike the loaded window object, stays safe to use after the window
// is gone: a message sent to a destroyed window returns at once without running anything.
std::atomic<HWND> handle_for_other_threads{nullptr};

Colour ButtonFace() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return {GetRValue(face), GetGValue(face), GetBValue(face)};
}

std::wstring Wide(const char* gbk) {
  return GbkToWide(gbk).value_or(std::wstring());
}

[[noreturn]] void CantBuild(const char* what_utf8) {
  FatalError(Utf8ToGbk(what_utf8).value_or(std::string()));
}

// What is drawn over an area of this size: the picture itself where the area is no larger, for
// the system's halftone stretch to shrink; otherwise the picture enlarged smoothly, since a
// system's stretch may enlarge by repeating pixels (Wine's does), which shows as blocks.
const Picture& PictureFor(ScalablePicture& picture, int width, int height) {
  const Picture& source = picture.source;
  if (width <= source.width && height <= source.height) return source;
  if (picture.enlarged.width != width || picture.enlarged.height != height) {
    picture.enlarged = ResizePicture(source, width, height);
  }
  return picture.enlarged;
}

// A picture drawn stretched over `area` of `dc`: rows bottom-up in BGR, as a DIB wants them.
void DrawPicture(HDC dc, const RECT& area, ScalablePicture& scalable) {
  const Picture& picture = PictureFor(scalable, area.right - area.left, area.bottom - area.top);
  if (picture.width <= 0 || picture.height <= 0) return;
  const int stride = (picture.width * 3 + 3) & ~3;
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* in = picture.rgb.data() + static_cast<std::size_t>(y) * picture.width * 3;
    std::uint8_t* out = bits.data() + static_cast<std::size_t>(picture.height - 1 - y) * stride;
    for (int x = 0; x < picture.width; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchDIBits(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, 0, 0,
                picture.width, picture.height, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}

// The window icon from its ICO bytes, `side` pixels square: the ICO's image of that size, or the
// nearest larger one (the largest) resized smoothly; 32-bit colour with alpha, through a DIB
// section.
Icon MakeIcon(std::span<const unsigned char> ico, int side) {
  RgbaPicture picture;
  if (std::optional<RgbaPicture> decoded = DecodeIcon(ico, side)) {
    picture = std::move(*decoded);
  } else {
    return nullptr;
  }
  if (side > 0 && (picture.width != side || picture.height != side)) {
    picture = ResizePicture(picture, side, side);
  }
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = picture.width;
  header.bV5Height = -picture.height;  // top-down
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  GdiObject colour(CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                    &bits, nullptr, 0));
  ReleaseDC(nullptr, screen);
  if (!colour || bits == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
    out[i] = picture.rgba[i + 2];
    out[i + 1] = picture.rgba[i + 1];
    out[i + 2] = picture.rgba[i];
    out[i + 3] = picture.rgba[i + 3];
  }
  GdiObject mask(CreateBitmap(picture.width, picture.height, 1, 1, nullptr));
  ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.get()), static_cast<HBITMAP>(colour.get())};
  return Icon(CreateIconIndirect(&info));
}

// A control's font at `dpi`: the default GUI font for that DPI (the stock font itself at the
// system's DPI), or a face of the description's pixel height (at 96 dpi) scaled to it.
HFONT ControlFont(const Font& font, UINT dpi, std::vector<GdiObject>& fonts) {
  if (font.pixel_height <= 0 && !font.bold && dpi == SystemDpi()) {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  LOGFONTW face = DefaultGuiFont(dpi);
  if (font.pixel_height > 0) {
    face.lfHeight = -Scale(font.pixel_height, dpi);  // the character height, without leading
    face.lfWidth = 0;
    face.lfCharSet = DEFAULT_CHARSET;
    face.lfFaceName[0] = L'\0';  // the system's default face for the default character set
  }
  face.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  fonts.emplace_back(CreateFontIndirectW(&face));
  return static_cast<HFONT>(fonts.back().get());
}

// Every control clips its siblings, so that the stacking order decides what shows where two
// overlap, not the order they happen to paint in.
// Made at its place for `dpi`.
HWND MakeControl(const ControlDescription& description, HWND parent, int id, UINT dpi) {
  const std::wstring text = Wide(description.text);
  const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const RECT box =
      ScaleBox(description.left, description.top, description.width, description.height, dpi);
  const int x = box.left;
  const int y = box.top;
  const int w = box.right - box.left;
  const int h = box.bottom - box.top;
  switch (description.type) {
    case ControlType::kPictureBox:
      return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_CLIPSIBLINGS | SS_OWNERDRAW, x, y, w,
                             h, parent, menu, instance, nullptr);
    case ControlType::kTabPanel:
      return CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", WS_CHILD | WS_CLIPSIBLINGS, x,
                             y, w, h, parent, menu, instance, nullptr);
    case ControlType::kButton:
      return CreateWindowExW(0, L"BUTTON", text.c_str(),
                             WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_MULTILINE |
                                 (description.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                             x, y, w, h, parent, menu, instance, nullptr);
    case ControlType::kLabel:
      return CreateWindowExW(
          0, L"STATIC", text.c_str(),
          WS_CHILD | WS_CLIPSIBLINGS | SS_NOPREFIX |
              (description.word_wrap ? SS_LEFT : SS_LEFTNOWORDWRAP | SS_CENTERIMAGE),
          x, y, w, h, parent, menu, instance, nullptr);
    case ControlType::kEditBox:
      return CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", text.c_str(),
                             WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, x,
                             y, w, h, parent, menu, instance, nullptr);
    case ControlType::kProgressBar: {
      HWND bar = CreateWindowExW(WS_EX_STATICEDGE, PROGRESS_CLASSW, L"", WS_CHILD | WS_CLIPSIBLINGS,
                                 x, y, w, h, parent, menu, instance, nullptr);
      SendMessageW(bar, PBM_SETRANGE32, 0, 100);
      SendMessageW(bar, PBM_SETPOS, 0, 0);
      return bar;
    }
    case ControlType::kZipComponent:
    case ControlType::kCommonDialog:
      return nullptr;  // no visible window
  }
  return nullptr;
}

// The window's own controls first, so the panel exists for the pages' controls.
void MakeControls(LoadedWindow& window) {
  window.controls.assign(window.state.controls.size(), nullptr);
  window.boxes.resize(window.state.controls.size());
  for (const bool on_window_pass : {true, false}) {
    for (std::size_t i = 0; i < window.state.controls.size(); ++i) {
      const ControlDescription& description = *window.state.controls[i].description;
      const bool on_window = description.page == kOnWindow;
      if (on_window != on_window_pass) continue;
      HWND parent = on_window ? window.window : window.PanelWindow();
      if (parent == nullptr) CantBuild("窗口描述中缺少选择夹，无法创建窗口");
      HWND control =
          MakeControl(description, parent, kFirstControlId + static_cast<int>(i), window.dpi);
      if (control == nullptr) {
        if (description.type == ControlType::kZipComponent ||
            description.type == ControlType::kCommonDialog) {
          continue;
        }
        CantBuild("无法创建控件");
      }
      window.controls[i] = control;
      SendMessageW(
          control, WM_SETFONT,
          reinterpret_cast<WPARAM>(ControlFont(description.font, window.dpi, window.fonts)), FALSE);
      if (description.type == ControlType::kPictureBox) {
        if (auto picture = DecodeBlendedPicture(description.picture, ButtonFace())) {
          window.boxes[i] =
              std::make_unique<ScalablePicture>(ScalablePicture{std::move(*picture), {}});
        }
      }
    }
  }
}

// Controls that share a parent are listed first-on-top: each goes right below the one before.
void Stack(LoadedWindow& window) {
  HWND above_on_window = HWND_TOP;
  HWND above_on_panel = HWND_TOP;
  for (std::size_t i = 0; i < window.controls.size(); ++i) {
    HWND control = window.controls[i];
    if (control == nullptr) continue;
    HWND& above =
        window.state.controls[i].description->page == kOnWindow ? above_on_window : above_on_panel;
    SetWindowPos(control, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above = control;
  }
}

// The window's own font and icon at its DPI. The icon is one image of the big icon's size for
// both sizes, which the system shrinks for the caption.
void SetWindowFontAndIcon(LoadedWindow& window, std::vector<GdiObject>& fonts) {
  SendMessageW(window.window, WM_SETFONT,
               reinterpret_cast<WPARAM>(ControlFont(Font{}, window.dpi, fonts)), FALSE);
  Icon icon = MakeIcon(window.state.description->icon, SystemMetric(SM_CXICON, window.dpi));
  if (icon) {
    SendMessageW(window.window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.get()));
    SendMessageW(window.window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon.get()));
  }
  window.icon = std::move(icon);  // the one the window showed until now goes after it is replaced
}

// Everything laid out again for `dpi`: each control's stored place and the fonts, scaled; the
// pictures are sized when they are drawn. The fonts of the old DPI go once nothing uses them.
void LayOut(LoadedWindow& window, UINT dpi) {
  window.dpi = dpi;
  std::vector<GdiObject> fonts;
  SetWindowFontAndIcon(window, fonts);
  Win32Controls live(window);
  for (std::size_t i = 0; i < window.controls.size(); ++i) {
    if (HWND control = window.controls[i]) {
      const layer::ControlState& state = window.state.controls[i];
      SendMessageW(control, WM_SETFONT,
                   reinterpret_cast<WPARAM>(ControlFont(state.description->font, dpi, fonts)),
                   FALSE);
      live.ApplyGeometry(state);
    }
  }
  window.fonts = std::move(fonts);
}

// Labels and the panel show the button-face colour; a label's text has its own colour.
LRESULT ColourStatic(LoadedWindow& window, HDC dc, HWND control_window) {
  const layer::ControlState* control = window.ControlOf(control_window);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  if (control != nullptr && control->description->type == ControlType::kLabel) {
    const Colour colour = control->description->text_colour;
    SetTextColor(dc, RGB(colour.red, colour.green, colour.blue));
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

SIZE OuterSize(const WindowDescription& description, UINT dpi);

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
    case kNameControlsMessage:
      if (!window->named) NameControls(*window);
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

constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

struct Placement {
  int left, top, width, height;
};

// The window's outer size at `dpi`: the frame the system draws at that DPI around the client
// area scaled.
SIZE OuterSize(const WindowDescription& description, UINT dpi) {
  const RECT client{0, 0, Scale(ClientWidth(description), dpi),
                    Scale(ClientHeight(description), dpi)};
  const RECT outer = OuterForClient(client, kWindowStyle, kWindowExStyle, dpi);
  return {outer.right - outer.left, outer.bottom - outer.top};
}

// The window's outer rectangle at `dpi`, centred on the whole screen (not the work area) with
// integer division.
Placement CentredPlacement(const WindowDescription& description, UINT dpi) {
  const SIZE size = OuterSize(description, dpi);
  return {(GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2,
          (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2, size.cx, size.cy};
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

}  // namespace

void KeepSomethingFocused(LoadedWindow& window) {
  const std::vector<HWND> order = TabOrder(window);
  if (order.empty() || std::find(order.begin(), order.end(), GetFocus()) != order.end()) return;
  SetFocus(order.front());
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

void LoadStartupWindow(const WindowDescription& description) {
  using namespace win32;
  auto window = std::make_unique<LoadedWindow>(description);
  window->face_brush = GdiObject(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
  if (auto background = DecodeBlendedPicture(description.background, ButtonFace())) {
    window->background.source = std::move(*background);
  }
  // Made at the system's DPI; on a monitor of another scale it is sized again for that one.
  window->dpi = SystemDpi();
  const Placement placement = CentredPlacement(description, window->dpi);
  window->window =
      CreateWindowExW(kWindowExStyle, kWindowClass, Wide(description.caption).c_str(), kWindowStyle,
                      placement.left, placement.top, placement.width, placement.height, nullptr,
                      nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window->window == nullptr) CantBuild("无法创建窗口");
  if (const UINT dpi = WindowDpi(window->window); dpi != window->dpi) {
    window->dpi = dpi;
    const Placement again = CentredPlacement(description, dpi);
    SetWindowPos(window->window, nullptr, again.left, again.top, again.width, again.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetWindowFontAndIcon(*window, window->fonts);
  loaded_window = std::move(window);
  LoadedWindow& built = *loaded_window;
  handle_for_other_threads.store(built.window);
  MakeControls(built);
  Stack(built);
  Win32Controls live(built);
  for (const layer::ControlState& control : built.state.controls) live.ApplyVisibility(control);
  layer::ShowPage(built.state, live, 0);
  if (description.on_created != nullptr) description.on_created();
  ShowWindow(built.window, SW_SHOWNORMAL);
  SetForegroundWindow(built.window);
  if (layer::ControlState* button = built.state.DefaultButtonOfCurrentPage()) {
    SetFocus(built.controls[built.state.IndexOf(*button)]);
  }
  UpdateWindow(built.window);
  PostMessageW(built.window, kNameControlsMessage, 0, 0);
}

void RunMessageLoop() {
  using namespace win32;
  if (loaded_window == nullptr || loaded_window->state.destroyed) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) Dispatch(message);
}

}  // namespace platform
