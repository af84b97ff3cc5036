#include "platform/win32/dpi.h"

namespace platform::win32 {
namespace {

// Functions of newer systems (Windows 10, 1607 on), looked up in user32, which every Windows
// program has loaded, so that the program still starts where they are missing. Looked up at each
// use, which is rare: a few times while the window is laid out.
FARPROC User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 == nullptr ? nullptr : GetProcAddress(user32, name);
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);

}  // namespace

RECT ScaleBox(int left, int top, int width, int height, UINT dpi) {
  return {Scale(left, dpi), Scale(top, dpi), Scale(left + width, dpi), Scale(top + height, dpi)};
}

UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return kDesignDpi;
  const int logical = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return logical > 0 ? static_cast<UINT>(logical) : kDesignDpi;
}

UINT WindowDpi(HWND window) {
  const auto get_dpi_for_window = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(User32Function("GetDpiForWindow")));
  if (get_dpi_for_window != nullptr && window != nullptr) {
    if (const UINT dpi = get_dpi_for_window(window); dpi > 0) return dpi;
  }
  return SystemDpi();
}

RECT OuterForClient(RECT client, DWORD style, DWORD ex_style, UINT dpi) {
  const auto adjust_for_dpi = reinterpret_cast<AdjustWindowRectExForDpiFunction>(
      reinterpret_cast<void*>(User32Function("AdjustWindowRectExForDpi")));
  RECT outer = client;
  if (adjust_for_dpi == nullptr || !adjust_for_dpi(&outer, style, FALSE, ex_style, dpi)) {
    outer = client;
    AdjustWindowRectEx(&outer, style, FALSE, ex_style);  // the frame at the system's DPI
  }
  return outer;
}

int SystemMetric(int index, UINT dpi) {
  const auto metric_for_dpi = reinterpret_cast<GetSystemMetricsForDpiFunction>(
      reinterpret_cast<void*>(User32Function("GetSystemMetricsForDpi")));
  if (metric_for_dpi != nullptr) return metric_for_dpi(index, dpi);
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

LOGFONTW DefaultGuiFont(UINT dpi) {
  LOGFONTW face{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
  face.lfHeight = MulDiv(face.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  face.lfWidth = 0;
  return face;
}

}  // namespace platform::win32
