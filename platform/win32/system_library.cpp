#include "platform/win32/system_library.h"

#include <initializer_list>
#include <string>

#include "platform/fatal_error.h"
#include "platform/text_codec.h"

namespace platform::win32 {
namespace {

std::wstring SystemFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (length == 0 || length >= folder.size()) return std::wstring();
  folder.resize(length);
  return folder;
}

std::string Ascii(const wchar_t* name) {
  std::string ascii;
  for (; *name != L'\0'; ++name) ascii.push_back(*name < 0x80 ? static_cast<char>(*name) : '?');
  return ascii;
}

[[noreturn]] void CantLoad(const char* what_utf8, const std::string& name) {
  FatalError(Utf8ToGbk(what_utf8).value_or(std::string()) + name);
}

// Loaded from the system folder alone, its own imports too, so that no other folder is searched:
// asked for in so many words, since not every system applies the process-wide restriction to
// every load (Wine's loader doesn't). A system that doesn't know the flag (Windows 7 before its
// 2011 update) refuses it, and gets the full path instead. Never freed: its functions are kept
// for the life of the process.
HMODULE LoadFromSystemFolder(const wchar_t* library) {
  HMODULE module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  const std::wstring folder = SystemFolder();
  if (folder.empty()) return nullptr;
  return LoadLibraryExW((folder + L"\\" + library).c_str(), nullptr, 0);
}

}  // namespace

void LoadLibrariesFromTheSystemOnly() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const auto set_default_directories =
      reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  const bool restricted =
      set_default_directories != nullptr && set_default_directories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Without it (Windows 7 before its 2011 update) the current folder at least leaves the search.
  if (!restricted) SetDllDirectoryW(L"");
  // System code loads some libraries by their short names in ways that don't always follow the
  // restriction (the delay-loaded imports of system libraries under Wine; every load on a system
  // without the restriction). Loaded now from the system folder, those loads find them loaded and
  // search nowhere: the visual styles, which come with the window's first control, and the
  // drawing library they bring.
  LoadSystemLibraries({L"uxtheme.dll", L"msimg32.dll"});
  if (!restricted) {
    LoadSystemLibraries({L"dwmapi.dll", L"version.dll", L"oleacc.dll", L"comdlg32.dll",
                         L"winspool.drv", L"compstui.dll"});
  }
}

void LoadSystemLibraries(std::initializer_list<const wchar_t*> libraries) {
  for (const wchar_t* library : libraries) LoadFromSystemFolder(library);
}

FARPROC SystemFunction(const wchar_t* library, const char* name) {
  const HMODULE module = LoadFromSystemFolder(library);
  if (module == nullptr) CantLoad("无法加载系统库 ", Ascii(library));
  const FARPROC function = GetProcAddress(module, name);
  if (function == nullptr) CantLoad("系统库中缺少函数 ", Ascii(library) + " " + name);
  return function;
}

}  // namespace platform::win32
