#include "platform/win32/dpi.h"

namespace platform::win32 {
namespace {

// Functions of newer systems (Windows 10, 1607 on), looked up in user32, which every Windows
// program has loaded, so that the program still starts where they are missing.
template <typename Function>
Function User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);

}  // namespace

RECT ScaleBox(int left, int top, int width, int height, UINT dpi) {
  return {Scale(left, dpi), Scale(top, dpi), Scale(left + width, dpi), Scale(top + height, dpi)};
}

UINT SystemDpi() {
  static const UINT dpi = [] {
    HDC screen = GetDC(nullptr);
    const int logical = screen == nullptr ? 0 : GetDeviceCaps(screen, LOGPIXELSY);
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return logical > 0 ? static_cast<UINT>(logical) : kDesignDpi;
  }();
  return dpi;
}

UINT WindowDpi(HWND window) {
  static const auto get_dpi_for_window = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (get_dpi_for_window != nullptr && window != nullptr) {
    if (const UINT dpi = get_dpi_for_window(window); dpi > 0) return dpi;
  }
  return SystemDpi();
}

RECT OuterForClient(RECT client, DWORD style, DWORD ex_style, UINT dpi) {
  static const auto adjust_for_dpi =
      User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  RECT outer = client;
  if (adjust_for_dpi == nullptr || !adjust_for_dpi(&outer, style, FALSE, ex_style, dpi)) {
    outer = client;
    AdjustWindowRectEx(&outer, style, FALSE, ex_style);  // the frame at the system's DPI
  }
  return outer;
}

int SystemMetric(int index, UINT dpi) {
  static const auto metric_for_dpi =
      User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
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
