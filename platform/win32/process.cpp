// The Windows steps of the process's life.
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/process_internal.h"
#include "platform/win32/fatal_error_owner.h"
#include "platform/win32/ole.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

std::atomic<win32::FatalErrorOwner> fatal_error_owner{nullptr};

// The full path of the program's executable file.
std::wstring ExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
}

}  // namespace

// The current directory becomes the executable's folder. OLE comes later, once the window is up.
void SystemStartUp() {
  const std::wstring executable = ExecutablePath();
  const std::size_t separator = executable.find_last_of(L"\\/");
  if (separator != std::wstring::npos) {
    SetCurrentDirectoryW(executable.substr(0, separator + 1).c_str());
  }
}

void SystemShutDown() noexcept {
  win32::UninitialiseOle();
}

// A message box owned by the wizard, from whichever thread fails: modal to the wizard, which it
// disables meanwhile. Before the wizard exists, or after it is gone, it is owned by no window and
// modal to the failing thread's windows.
void ReportFatalErrorByDefault(const std::string& message_gbk) {
  ReportFatalErrorOnStandardError(message_gbk.c_str());
  const std::wstring message = GbkToWide(message_gbk).value_or(L"Fatal error");
  const win32::FatalErrorOwner owner_of = fatal_error_owner.load();
  HWND owner = owner_of != nullptr ? owner_of() : nullptr;
  if (owner != nullptr && !IsWindow(owner)) owner = nullptr;
  MessageBoxW(
      owner, message.c_str(), L"Velomark Setup",
      MB_OK | MB_ICONERROR | MB_SETFOREGROUND | (owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL));
}

namespace win32 {

void SetFatalErrorOwner(FatalErrorOwner owner) noexcept {
  fatal_error_owner.store(owner);
}

}  // namespace win32

}  // namespace platform
