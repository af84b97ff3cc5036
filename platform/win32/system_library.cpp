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
// A test build of the program (never the shipped one) acts as if the system lacked the search
// restriction, as Windows 7 does before its 2011 update, so that the fallback can be tried.
#ifdef VELOMARK_AS_IF_WITHOUT_SEARCH_RESTRICTION
constexpr bool kSearchRestrictionKnown = false;
#else
constexpr bool kSearchRestrictionKnown = true;
#endif

// A load with the restriction; on a system that doesn't know the flag, refused as a bad parameter.
HMODULE LoadRestricted(const wchar_t* library) {
  if (!kSearchRestrictionKnown) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE LoadFromSystemFolder(const wchar_t* library) {
  HMODULE module = LoadRestricted(library);
  if (module != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  const std::wstring folder = SystemFolder();
  if (folder.empty()) return nullptr;
  // By its full path, and its own imports searched for from the system folder, not from the
  // program's.
  return LoadLibraryExW((folder + L"\\" + library).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC FunctionOf(HMODULE module, const wchar_t* library, const char* name) {
  if (module == nullptr) CantLoad("无法加载系统库 ", Ascii(library));
  const FARPROC function = GetProcAddress(module, name);
  if (function == nullptr) CantLoad("系统库中缺少函数 ", Ascii(library) + " " + name);
  return function;
}

}  // namespace

void LoadLibrariesFromTheSystemOnly() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const auto set_default_directories =
      reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  const bool restricted = kSearchRestrictionKnown && set_default_directories != nullptr &&
                          set_default_directories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Without it (Windows 7 before its 2011 update) the current folder at least leaves the search.
  if (!restricted) SetDllDirectoryW(L"");
  // System code loads some libraries by their short names in ways that don't always follow the
  // restriction (the delay-loaded imports of system libraries under Wine; every load on a system
  // without the restriction). Loaded now from the system folder, those loads find them loaded and
  // search nowhere: the visual styles, which come with the window's first control, and the
  // drawing library they bring.
  LoadSystemLibraries({L"uxtheme.dll", L"msimg32.dll"});
  // Without the restriction every library that system code loads by its short name during the
  // wizard would be looked for beside the program first: those are loaded now, and later loads
  // find them loaded. Under Wine (+loaddll, the whole wizard): the window manager's, the version
  // information's, accessibility's, the common dialogs' and the printing ones they bring; on
  // Windows 7 the file dialog and the shell also bring the property system, the cryptography
  // base, the profile and user-environment libraries, the security support, the imaging
  // components and the shell's link helpers. One that a system doesn't have is left out.
  if (!restricted) {
    LoadSystemLibraries({L"dwmapi.dll", L"version.dll", L"oleacc.dll", L"comdlg32.dll",
                         L"winspool.drv", L"compstui.dll", L"propsys.dll", L"cryptbase.dll",
                         L"profapi.dll", L"userenv.dll", L"sspicli.dll", L"windowscodecs.dll",
                         L"linkinfo.dll", L"ntshrui.dll"});
  }
}

void LoadSystemLibraries(std::initializer_list<const wchar_t*> libraries) {
  for (const wchar_t* library : libraries) LoadFromSystemFolder(library);
}

FARPROC SystemFunction(const wchar_t* library, const char* name) {
  return FunctionOf(LoadFromSystemFolder(library), library, name);
}

FARPROC CommonControlsFunction(const char* name) {
  // By their short name: the process's activation context, made from the manifest, takes that to
  // version 6 in the side-by-side store before any folder is searched (a full path would bypass it
  // and give version 5).
  static const HMODULE module = [] {
    HMODULE loaded = LoadRestricted(L"comctl32.dll");
    if (loaded == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
      loaded = LoadLibraryExW(L"comctl32.dll", nullptr, 0);  // a system without the flag
    }
    return loaded;
  }();
  return FunctionOf(module, L"comctl32.dll", name);
}

}  // namespace platform::win32
