#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/win32/loaded_window.h"
#include "platform/window_description.h"

// What the parts of the Win32 window layer share: its making (window_making.cpp), its layout at
// a DPI (window_layout.cpp) and its messages (window_layer.cpp).
namespace platform::win32 {

inline constexpr wchar_t kWindowClass[] = L"VelomarkSetupWindow";
inline constexpr wchar_t kPanelClass[] = L"VelomarkSetupPanel";
inline constexpr int kFirstControlId = 1000;  // a control's id in WM_COMMAND: this plus its index

inline constexpr DWORD kWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
inline constexpr DWORD kWindowExStyle = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;

[[noreturn]] void CantBuild(const char* what_utf8);
Colour ButtonFace();

// The making. The loaded window's controls of `page` (kOnWindow: the window's own) that aren't
// made yet, made as their stored values say: a page's when it first shows.
void MakeControlsOf(LoadedWindow& window, int page);
// Gives the window its loaded window object, which from now on receives its messages.
void AdoptWindow(std::unique_ptr<LoadedWindow> window);
// Whether the system says high contrast is on.
bool HighContrastOn();
// The theme changed while the window is open: its colours, and the pictures blended over the
// button face, made again from the system's colours, and everything drawn again.
void FollowTheme(LoadedWindow& window);

// The layout at a DPI.
// The window's outer size at `dpi`: the frame the system draws at that DPI around the client area
// scaled.
SIZE OuterSize(const WindowDescription& description, UINT dpi);
// A control's font at `dpi`, made into `fonts` unless it is the stock font.
HFONT ControlFont(const Font& font, UINT dpi, std::vector<GdiObject>& fonts);
// The window's own font and icon at its DPI.
void SetWindowFontAndIcon(LoadedWindow& window, std::vector<GdiObject>& fonts);
// Everything laid out again for `dpi`.
void LayOut(LoadedWindow& window, UINT dpi);
// A picture drawn stretched over `area` of `dc`.
void DrawPicture(HDC dc, const RECT& area, ScalablePicture& picture);

}  // namespace platform::win32
