// What a Windows program of the same session sees of the setup program, for the end-to-end
// scripts; every text is printed as UTF-8, one item per line.
//   wine-probe texts CAPTION      the visible controls of the top-level window named CAPTION:
//                                 class, text and, for a progress bar, its position
//   wine-probe fits CAPTION       the same controls, each with whether its text fits inside it in
//                                 its own font ("fits", or "cut" and the sizes); exit code 3 when
//                                 a text is cut
//   wine-probe size CAPTION       the window's outer size and its client area's, "W H CW CH"
//   wine-probe attributes PATH... the attributes of each file, as GetFileAttributesW gives them
// Exit code 1 when the window or a file is not there.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/win32_gui/text_fit.h"

namespace {

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// The text as the control itself answers it (an edit box keeps what was typed only there); the
// message crosses to the setup program's thread, which must answer within five seconds.
std::wstring TextOf(HWND control) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
    return L"<no answer>";
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
  if (!IsWindowVisible(control)) return TRUE;
  const std::wstring class_name = ClassOf(control);
  std::string line = Utf8(class_name) + "\t" + Utf8(TextOf(control));
  if (class_name == PROGRESS_CLASSW) {
    DWORD_PTR position = 0;
    SendMessageTimeoutW(control, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &position);
    line += std::to_string(position);
  }
  std::printf("%s\n", line.c_str());
  return TRUE;
}

BOOL CALLBACK PrintFit(HWND control, LPARAM any_cut) {
  if (!IsWindowVisible(control)) return TRUE;
  const TextFit fit = MeasureTextFit(control);
  std::printf("%s\t%s\t%s\n", Utf8(ClassOf(control)).c_str(), Utf8(TextOf(control)).c_str(),
              fit.fits ? "fits" : ("cut: " + fit.explanation).c_str());
  if (!fit.fits) *reinterpret_cast<bool*>(any_cut) = true;
  return TRUE;
}

int PrintFits(const wchar_t* caption) {
  HWND window = FindWindowW(nullptr, caption);
  if (window == nullptr) {
    std::fprintf(stderr, "wine-probe: no window named so\n");
    return 1;
  }
  bool any_cut = false;
  EnumChildWindows(window, PrintFit, reinterpret_cast<LPARAM>(&any_cut));
  return any_cut ? 3 : 0;
}

int PrintSize(const wchar_t* caption) {
  HWND window = FindWindowW(nullptr, caption);
  if (window == nullptr) {
    std::fprintf(stderr, "wine-probe: no window named so\n");
    return 1;
  }
  RECT outer;
  RECT client;
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  std::printf("%ld %ld %ld %ld\n", outer.right - outer.left, outer.bottom - outer.top, client.right,
              client.bottom);
  return 0;
}

int PrintTexts(const wchar_t* caption) {
  HWND window = FindWindowW(nullptr, caption);
  if (window == nullptr) {
    std::fprintf(stderr, "wine-probe: no window named so\n");
    return 1;
  }
  EnumChildWindows(window, PrintControl, 0);
  return 0;
}

int PrintAttributes(const std::vector<const wchar_t*>& paths) {
  int status = 0;
  for (const wchar_t* path : paths) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      std::printf("missing\n");
      status = 1;
    } else {
      std::printf("0x%lx\n", static_cast<unsigned long>(attributes));
    }
  }
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring_view command = argc > 1 ? argv[1] : L"";
  if (command == L"texts" && argc == 3) return PrintTexts(argv[2]);
  if (command == L"fits" && argc == 3) return PrintFits(argv[2]);
  if (command == L"size" && argc == 3) return PrintSize(argv[2]);
  if (command == L"attributes" && argc > 2) {
    return PrintAttributes(std::vector<const wchar_t*>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "usage: wine-probe texts|fits|size CAPTION | attributes PATH...\n");
  return 2;
}
