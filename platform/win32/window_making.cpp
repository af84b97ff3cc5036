// The window's making: the top-level window first, then the controls of the window and of the
// page shown; each other page's controls (and their pictures) when it first shows.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/fatal_error.h"
#include "platform/layer/window_state.h"
#include "platform/picture/picture.h"
#include "platform/text_codec.h"
#include "platform/win32/accessibility.h"
#include "platform/win32/dpi.h"
#include "platform/win32/live_controls.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_layer.h"
#include "platform/win32/window_parts.h"
#include "platform/window.h"

namespace platform::win32 {

// Callers go on to use the handle they have just checked, so this must not return. A message that
// can't be converted is reported as empty text.
[[noreturn]] void CantBuild(const char* what_utf8) {
  FatalError(Utf8ToGbk(what_utf8).value_or(std::string()));
}

// Read anew at each call. Pictures are decoded against this colour, the same system colour that
// the window's face brush is made from.
Colour ButtonFace() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return {GetRValue(face), GetGValue(face), GetBValue(face)};
}

namespace {

// Text that can't be decoded becomes empty, so a bad caption doesn't stop the window from being
// made.
std::wstring Wide(const std::string& gbk) {
  return GbkToWide(gbk).value_or(std::wstring());
}

// Such controls still take an index in the description, but their entry in window.controls stays
// null; loops over the handles have to skip it.
bool HasNoWindow(const ControlDescription& description) {
  return description.type == ControlType::kZipComponent ||
         description.type == ControlType::kCommonDialog;
}

// A control as its stored values say, at its place for `dpi`, hidden until it is shown. Every
// control clips its siblings, so that the stacking order decides what shows where two overlap,
// not the order they happen to paint in.
HWND MakeControl(const layer::ControlState& state, HWND parent, int id, UINT dpi) {
  const ControlDescription& description = *state.description;
  const std::wstring text = Wide(state.text);
  // For a child window the menu argument carries the control's id, which comes back in WM_COMMAND
  // and WM_DRAWITEM.
  const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const RECT box = ScaleBox(state.left, state.top, state.width, state.height, dpi);
  const int x = box.left;
  const int y = box.top;
  const int w = box.right - box.left;
  const int h = box.bottom - box.top;
  const DWORD child = WS_CHILD | WS_CLIPSIBLINGS | (state.disabled ? WS_DISABLED : 0);
  switch (description.type) {
    case ControlType::kPictureBox:
      // Owner-drawn: the parent is sent WM_DRAWITEM and the window procedure paints the box's
      // picture. The panel passes that message on for the boxes it holds.
      return CreateWindowExW(0, L"STATIC", L"", child | SS_OWNERDRAW, x, y, w, h, parent, menu,
                             instance, nullptr);
    case ControlType::kTabPanel:
      return CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"", child, x, y, w, h, parent, menu,
                             instance, nullptr);
    case ControlType::kButton:
      // The default style gives the button its look; Enter is answered by HandleKey, which finds
      // the button through the window's state.
      return CreateWindowExW(0, L"BUTTON", text.c_str(),
                             child | WS_TABSTOP | BS_MULTILINE |
                                 (description.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                             x, y, w, h, parent, menu, instance, nullptr);
    case ControlType::kLabel:
      // SS_NOPREFIX shows an ampersand as it is. Both flags after the colon belong to the
      // unwrapped case: one line, centred vertically.
      return CreateWindowExW(
          0, L"STATIC", text.c_str(),
          child | SS_NOPREFIX |
              (description.word_wrap ? SS_LEFT : SS_LEFTNOWORDWRAP | SS_CENTERIMAGE),
          x, y, w, h, parent, menu, instance, nullptr);
    case ControlType::kEditBox:
      return CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", text.c_str(),
                             child | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, x, y, w, h, parent,
                             menu, instance, nullptr);
    case ControlType::kProgressBar: {
      HWND bar = CreateWindowExW(WS_EX_STATICEDGE, PROGRESS_CLASSW, L"", child, x, y, w, h, parent,
                                 menu, instance, nullptr);
      // The range is set before the position, so that the stored position counts as a percentage.
      SendMessageW(bar, PBM_SETRANGE32, 0, 100);
      SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(state.position), 0);
      return bar;
    }
    case ControlType::kZipComponent:
    case ControlType::kCommonDialog:
      return nullptr;  // no visible window
  }
  return nullptr;
}

// Controls that share a parent are listed first-on-top: each goes right below the one before.
void Stack(LoadedWindow& window) {
  // Stacking order holds among siblings only, so the window's own controls and the panel's form
  // two separate chains.
  HWND above_on_window = HWND_TOP;
  HWND above_on_panel = HWND_TOP;
  for (std::size_t i = 0; i < window.controls.size(); ++i) {
    HWND control = window.controls[i];
    if (control == nullptr) continue;
    // A reference, so that the assignment at the end of the loop moves on the chain this control
    // belongs to.
    HWND& above =
        window.state.controls[i].description->page == kOnWindow ? above_on_window : above_on_panel;
    SetWindowPos(control, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above = control;
  }
}

struct Placement {
  int left, top, width, height;
};

// The window's outer rectangle at `dpi`, centred on the whole screen (not the work area) with
// integer division.
Placement CentredPlacement(const WindowDescription& description, UINT dpi) {
  // On a 1920 by 1080 screen an outer size of 602 by 402 is placed at 659, 339. A window larger
  // than the screen gets a negative left or top.
  const SIZE size = OuterSize(description, dpi);
  return {(GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2,
          (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2, size.cx, size.cy};
}

}  // namespace

// Can be called again for the same page: controls that already have a handle are skipped. The
// window's own controls have to be made before any page's, because the panel that parents the
// pages is one of them.
void MakeControlsOf(LoadedWindow& window, int page) {
  Win32Controls live(window);
  bool made = false;
  for (std::size_t i = 0; i < window.state.controls.size(); ++i) {
    const layer::ControlState& state = window.state.controls[i];
    const ControlDescription& description = *state.description;
    if (description.page != page || HasNoWindow(description) || window.controls[i] != nullptr) {
      continue;
    }
    HWND parent = page == kOnWindow ? window.window : window.PanelWindow();
    if (parent == nullptr) CantBuild("窗口描述中缺少选择夹，无法创建窗口");
    // The id is the index plus kFirstControlId; Click and WM_DRAWITEM subtract it again to find
    // the control, so the two must stay in step.
    HWND control = MakeControl(state, parent, kFirstControlId + static_cast<int>(i), window.dpi);
    if (control == nullptr) CantBuild("无法创建控件");
    window.controls[i] = control;
    made = true;
    // Any font created here goes into window.fonts, which has to keep it for as long as the
    // control uses it.
    SendMessageW(control, WM_SETFONT,
                 reinterpret_cast<WPARAM>(ControlFont(description.font, window.dpi, window.fonts)),
                 FALSE);
    if (description.type == ControlType::kPictureBox) {
      // A picture that can't be decoded leaves the box's entry null, and WM_DRAWITEM then fills
      // the area with the face colour.
      if (auto picture = DecodeBlendedPicture(description.picture, ButtonFace())) {
        window.boxes[i] =
            std::make_unique<ScalablePicture>(ScalablePicture{std::move(*picture), {}});
      }
    }
    // Comes last, so that a control made visible already has its font and picture.
    live.ApplyVisibility(state);
  }
  if (!made) return;  // shown before: nothing new to stack or name
  // Restacks every control made so far, not just the new ones, so that a page made later still
  // falls into the description's order.
  Stack(window);
  NameControls(window);
}

bool HighContrastOn() {
  HIGHCONTRASTW high_contrast{sizeof high_contrast, 0, nullptr};
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof high_contrast, &high_contrast, 0) &&
         (high_contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void FollowTheme(LoadedWindow& window) {
  window.high_contrast = HighContrastOn();
  window.face_brush = GdiObject(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
  const WindowDescription& description = *window.state.description;
  if (auto background = DecodeBlendedPicture(description.background, ButtonFace())) {
    window.background = ScalablePicture{std::move(*background), {}};
  }
  for (std::size_t i = 0; i < window.boxes.size(); ++i) {
    if (window.boxes[i] == nullptr) continue;
    if (auto picture =
            DecodeBlendedPicture(window.state.controls[i].description->picture, ButtonFace())) {
      *window.boxes[i] = ScalablePicture{std::move(*picture), {}};
    }
  }
  // The common controls draw with the colours they took when made, until told.
  for (HWND control : window.controls) {
    if (control != nullptr) SendMessageW(control, WM_SYSCOLORCHANGE, 0, 0);
  }
  RedrawWindow(window.window, nullptr, nullptr,
               RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace platform::win32

namespace platform {

void LoadStartupWindow(const WindowDescription& description) {
  using namespace win32;
  constexpr int kFirstPage = 0;
  auto window = std::make_unique<LoadedWindow>(description);
  window->face_brush = GdiObject(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
  window->high_contrast = HighContrastOn();
  window->controls.assign(description.controls.size(), nullptr);
  window->boxes.resize(description.controls.size());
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
  if (auto background = DecodeBlendedPicture(description.background, ButtonFace())) {
    window->background.source = std::move(*background);
  }
  AdoptWindow(std::move(window));
  LoadedWindow& built = *CurrentWindow();
  MakeControlsOf(built, kOnWindow);
  Win32Controls live(built);
  layer::ShowPage(built.state, live, kFirstPage);  // makes the page's controls
  if (description.on_created != nullptr) description.on_created();
  ShowWindow(built.window, SW_SHOWNORMAL);
  SetForegroundWindow(built.window);
  if (layer::ControlState* button = built.state.DefaultButtonOfCurrentPage()) {
    SetFocus(built.controls[built.state.IndexOf(*button)]);
  }
  UpdateWindow(built.window);
  PostMessageW(built.window, kInitialiseOleMessage, 0, 0);
}

}  // namespace platform
