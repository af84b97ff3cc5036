#include <shlobj.h>
#include <windows.h>

#include <string>

#include "platform/system_folders.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// SHGetFolderPathW without CSIDL_FLAG_CREATE: S_OK only when the folder exists; a missing one is
// reported as missing, not created. The shell's library, with the libraries it brings, is loaded
// when a folder is first asked for (after the window shows), not at start.
std::optional<std::wstring> ShellFolder(int csidl) {
  static auto* const get_folder_path =
      win32::SystemFunction<decltype(SHGetFolderPathW)>(L"shell32.dll", "SHGetFolderPathW");
  wchar_t path[MAX_PATH] = {};
  if (get_folder_path(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) {
    return std::nullopt;
  }
  return std::wstring(path);
}

// GetTempPathW: the user's own temporary-files folder (TMP, TEMP or the profile's), which the
// system keeps private to the user. Created, one level, when it is missing.
std::optional<std::wstring> TemporaryFolder() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, path);
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  if (!CreateDirectoryW(path, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    return std::nullopt;
  }
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return std::wstring(path, length);
}

// The GBK bytes of a path the system gave.
std::optional<std::string> InGbk(const std::optional<std::wstring>& path) {
  if (!path) return std::nullopt;
  return WideToGbk(*path);
}

}  // namespace

std::optional<std::string> SystemDesktopFolder() {
  return InGbk(ShellFolder(CSIDL_DESKTOPDIRECTORY));
}

std::optional<std::string> SystemApplicationDataFolder() {
  return InGbk(ShellFolder(CSIDL_APPDATA));
}

std::optional<std::string> SystemTemporaryFolder() {
  return InGbk(TemporaryFolder());
}

}  // namespace platform
