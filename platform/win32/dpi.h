#pragma once

#include <windows.h>

// The window's scale. Its description is in pixels at 96 dpi; the layer lays it out at the DPI of
// the monitor the window is on (per-monitor awareness, declared in the manifest) or, on systems
// without per-monitor support, at the system's DPI.
//
// One rounding rule everywhere: a length or coordinate in 96-dpi units becomes
// MulDiv(value, dpi, 96) (rounded to nearest, halves away from zero), and a rectangle's edges are
// each rounded so, its size being the difference of its rounded edges. Two controls that touch or
// stand apart at 96 dpi touch or stand apart at every DPI, and never overlap.
namespace platform::win32 {

inline constexpr UINT kDesignDpi = 96;

inline int Scale(int value, UINT dpi) {
  return MulDiv(value, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

// The rectangle of a box given in 96-dpi units by its top-left corner and size.
RECT ScaleBox(int left, int top, int width, int height, UINT dpi);

// The system's DPI: the one the session started with, which system-aware programs get.
UINT SystemDpi();

// The DPI of the monitor the window is on, where the system tells it; otherwise the system's.
UINT WindowDpi(HWND window);

// The outer rectangle of a window of this style whose client area is `client`, with the frame
// and caption the system draws at `dpi`.
RECT OuterForClient(RECT client, DWORD style, DWORD ex_style, UINT dpi);

// A system metric (SM_CXICON, ...) at `dpi`.
int SystemMetric(int index, UINT dpi);

// The default GUI font's description at `dpi`: the system's stock font, whose height is for the
// system's DPI, with the height taken to `dpi`.
LOGFONTW DefaultGuiFont(UINT dpi);

}  // namespace platform::win32
