// The floor of the Windows start-up benchmark: the least a Win32 program does to show a window of
// the wizard's size, a text and two buttons, nothing else. It carries the setup program's
// resources (the Common Controls 6 manifest, the icon, the version information) and the same
// payload bytes, so that the two files differ in the work done before the window, not in what the
// system maps.
#include <windows.h>

#include "install/payload.h"

namespace {

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, w, l);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // The payload is referred to, so that the linker keeps it; it is never read.
  const unsigned char* volatile kept = PayloadBlock;
  (void)kept;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  window_class.lpszClassName = L"FloorWindow";
  if (RegisterClassExW(&window_class) == 0) return 1;
  HWND window = CreateWindowExW(
      0, L"FloorWindow", L"Floor", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
      CW_USEDEFAULT, CW_USEDEFAULT, 507, 318, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
  const struct {
    const wchar_t* type;
    const wchar_t* text;
    DWORD style;
    int left;
  } controls[] = {
      {L"STATIC", L"Floor", SS_LEFT, 152},
      {L"BUTTON", L"Next", WS_TABSTOP | BS_DEFPUSHBUTTON, 360},
      {L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, 424},
  };
  for (const auto& control : controls) {
    HWND made =
        CreateWindowExW(0, control.type, control.text, WS_CHILD | WS_VISIBLE | control.style,
                        control.left, 216, 56, 24, window, nullptr, instance, nullptr);
    SendMessageW(made, WM_SETFONT, font, FALSE);
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
