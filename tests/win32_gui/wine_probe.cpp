// What a Windows program of the same session sees of the setup program, for the end-to-end
// scripts; every text is printed as UTF-8, one item per line.
//   wine-probe texts CAPTION      the visible controls of the top-level window named CAPTION:
//                                 class, text and, for a progress bar, its position
//   wine-probe fits CAPTION       the same controls, each with whether its text fits inside it in
//                                 its own font, "fits" or "cut", and the sizes compared ("needs
//                                 W x H, has W x H"); exit code 3 when a text is cut
//   wine-probe size CAPTION       the window's outer size and its client area's, "W H CW CH"
//   wine-probe labels CAPTION     each visible label with a text: its box on the screen,
//                                 "X Y W H", a tab and its text on one line
//   wine-probe dpisize CAPTION DPI the outer size the window asks for at DPI before it moves to a
//                                 monitor of that scale (WM_GETDPISCALEDSIZE), "W H"
//   wine-probe attributes PATH... the attributes of each file, as GetFileAttributesW gives them
//   wine-probe press CAPTION TEXT presses the visible button named TEXT in every top-level window
//                                 named CAPTION (other copies' too), at once; prints how many
//   wine-probe count CAPTION TEXT prints how many such buttons there are, pressing none
//   wine-probe hold PATH MS READY holds the file open for reading, sharing nothing (as a scanner
//                                 or a sync client may), for MS milliseconds or until READY, made
//                                 once it is held, is removed. Exit code 2 when it can't be opened
// Exit code 1 when the window or a file is not there.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/win32_gui/text_fit.h"
#include "tests/win32_gui/utf8.h"

namespace {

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

// The texts measured inside the setup program by wine-probe-hook.dll, which lies beside this
// program: the hook is set on the window's thread, the message that makes it measure is sent, and
// its report printed.
int PrintFits(const wchar_t* caption) {
  HWND window = FindWindowW(nullptr, caption);
  if (window == nullptr) {
    std::fprintf(stderr, "wine-probe: no window named so\n");
    return 1;
  }
  std::wstring library(MAX_PATH, L'\0');
  library.resize(GetModuleFileNameW(nullptr, library.data(), MAX_PATH));
  library = library.substr(0, library.find_last_of(L'\\') + 1) + L"wine-probe-hook.dll";
  HMODULE module = LoadLibraryW(library.c_str());
  const auto procedure = module == nullptr ? nullptr
                                           : reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                                 GetProcAddress(module, "ProbeMeasureTexts")));
  if (procedure == nullptr) {
    std::fprintf(stderr, "wine-probe: no wine-probe-hook.dll beside it\n");
    return 1;
  }
  const std::wstring report_path = ProbeReportPath();
  DeleteFileW(report_path.c_str());
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, procedure, module,
                                 GetWindowThreadProcessId(window, nullptr));
  if (hook == nullptr) {
    std::fprintf(stderr, "wine-probe: the window's thread can't be hooked\n");
    return 1;
  }
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, RegisterWindowMessageW(kProbeMeasureMessage), 0, 0, SMTO_ABORTIFHUNG,
                      5000, &ignored);
  UnhookWindowsHookEx(hook);
  std::FILE* report = _wfopen(report_path.c_str(), L"rb");
  if (report == nullptr) {
    std::fprintf(stderr, "wine-probe: the setup program wrote no report\n");
    return 1;
  }
  bool any_cut = false;
  char line[4096];
  while (std::fgets(line, sizeof line, report) != nullptr) {
    std::fputs(line, stdout);
    if (std::string_view(line).find("\tcut\t") != std::string_view::npos) any_cut = true;
  }
  std::fclose(report);
  DeleteFileW(report_path.c_str());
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

int PrintDpiScaledSize(const wchar_t* caption, const wchar_t* dpi) {
  HWND window = FindWindowW(nullptr, caption);
  if (window == nullptr) {
    std::fprintf(stderr, "wine-probe: no window named so\n");
    return 1;
  }
  // The message carries a pointer into the setup program's own memory: the size is written
  // there and read back from it.
  SIZE size{};
  const UINT value = static_cast<UINT>(_wtoi(dpi));
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  const HANDLE target =
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
  if (target == nullptr) return 1;
  void* remote = VirtualAllocEx(target, nullptr, sizeof size, MEM_COMMIT, PAGE_READWRITE);
  DWORD_PTR answer = 0;
  const bool answered =
      remote != nullptr &&
      SendMessageTimeoutW(window, 0x02E4 /* WM_GETDPISCALEDSIZE */, MAKEWPARAM(value, value),
                          reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &answer) &&
      answer != 0 && ReadProcessMemory(target, remote, &size, sizeof size, nullptr);
  if (remote != nullptr) VirtualFreeEx(target, remote, 0, MEM_RELEASE);
  CloseHandle(target);
  if (!answered) return 1;
  std::printf("%ld %ld\n", size.cx, size.cy);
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

BOOL CALLBACK PrintLabelBox(HWND control, LPARAM) {
  if (!IsWindowVisible(control) || ClassOf(control) != L"Static") return TRUE;
  std::wstring text = TextOf(control);
  if (text.empty()) return TRUE;            // a picture, or a label with nothing to read
  std::ranges::replace(text, L'\r', L' ');  // one line for each label
  std::ranges::replace(text, L'\n', L' ');
  RECT box;
  GetWindowRect(control, &box);
  std::printf("%ld %ld %ld %ld\t%s\n", box.left, box.top, box.right - box.left,
              box.bottom - box.top, Utf8(text).c_str());
  return TRUE;
}

// Each visible label with a text: its box on the screen ("X Y W H") and its text.
int PrintLabelBoxes(const wchar_t* caption) {
  HWND window = FindWindowW(nullptr, caption);
  if (window == nullptr) {
    std::fprintf(stderr, "wine-probe: no window named so\n");
    return 1;
  }
  EnumChildWindows(window, PrintLabelBox, 0);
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

struct Press {
  const wchar_t* caption;
  const wchar_t* text;
  bool click = true;
  int pressed = 0;
};

BOOL CALLBACK PressButton(HWND control, LPARAM context) {
  auto& press = *reinterpret_cast<Press*>(context);
  if (IsWindowVisible(control) && ClassOf(control) == L"Button" && TextOf(control) == press.text) {
    if (press.click) PostMessageW(control, BM_CLICK, 0, 0);
    ++press.pressed;
  }
  return TRUE;
}

BOOL CALLBACK PressInWindow(HWND window, LPARAM context) {
  auto& press = *reinterpret_cast<Press*>(context);
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  if (IsWindowVisible(window) && std::wstring_view(title) == press.caption) {
    EnumChildWindows(window, PressButton, context);
  }
  return TRUE;
}

int PressEverywhere(const wchar_t* caption, const wchar_t* text, bool click) {
  Press press{caption, text, click};
  EnumWindows(PressInWindow, reinterpret_cast<LPARAM>(&press));
  std::printf("%d\n", press.pressed);
  return 0;
}

int Hold(const wchar_t* path, const wchar_t* milliseconds, const wchar_t* ready) {
  const HANDLE held = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 2;
  const HANDLE marker = CreateFileW(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (marker != INVALID_HANDLE_VALUE) CloseHandle(marker);
  // A test that has seen what it waited for lets go early by removing READY.
  const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(_wtoi(milliseconds));
  while (GetTickCount64() < until && GetFileAttributesW(ready) != INVALID_FILE_ATTRIBUTES) {
    Sleep(50);
  }
  CloseHandle(held);
  return 0;
}

// Sizes as the window itself has them: a later Wine gives a program that isn't DPI-aware the
// sizes of 96 dpi, the window's scaled back. Wine 8 refuses the call (error 87) and gives every
// program the real sizes anyway, so a refusal leaves the probe as it is.
void ReadSizesAsTheyAre() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto set_context = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  if (set_context == nullptr) return;
  const auto per_monitor_v2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));
  const auto per_monitor = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
  if (!set_context(per_monitor_v2)) set_context(per_monitor);
}

int wmain(int argc, wchar_t** argv) {
  ReadSizesAsTheyAre();
  const std::wstring_view command = argc > 1 ? argv[1] : L"";
  if (command == L"texts" && argc == 3) return PrintTexts(argv[2]);
  if (command == L"press" && argc == 4) return PressEverywhere(argv[2], argv[3], true);
  if (command == L"count" && argc == 4) return PressEverywhere(argv[2], argv[3], false);
  if (command == L"hold" && argc == 5) return Hold(argv[2], argv[3], argv[4]);
  if (command == L"fits" && argc == 3) return PrintFits(argv[2]);
  if (command == L"size" && argc == 3) return PrintSize(argv[2]);
  if (command == L"labels" && argc == 3) return PrintLabelBoxes(argv[2]);
  if (command == L"dpisize" && argc == 4) return PrintDpiScaledSize(argv[2], argv[3]);
  if (command == L"attributes" && argc > 2) {
    return PrintAttributes(std::vector<const wchar_t*>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "usage: wine-probe texts|fits|size|labels CAPTION | attributes PATH...\n");
  return 2;
}
