#include "platform/win32/replace_file.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace platform::win32 {
namespace {

std::atomic<unsigned> names_made{0};

// Hexadecimal digits, without the printf family that std::to_wstring would bring in.
void AppendHex(std::wstring& text, unsigned value) {
  wchar_t digits[8];
  int count = 0;
  do {
    digits[count++] = L"0123456789abcdef"[value % 16];
    value /= 16;
  } while (value != 0);
  while (count > 0) text.push_back(digits[--count]);
}

// A name in the folder of `path` that this process hasn't used: short, so that it fits wherever
// `path` does.
std::wstring NameBeside(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  std::wstring name = separator == std::wstring::npos ? L"" : path.substr(0, separator + 1);
  name += L"~vm";
  AppendHex(name, GetCurrentProcessId());
  name += L'-';
  AppendHex(name, names_made.fetch_add(1));
  return name + L".new";
}

}  // namespace

std::optional<std::wstring> FullWidePath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return std::nullopt;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);  // the size it needs, its terminator included
  }
}

std::optional<std::wstring> ExtendedFullPath(const std::wstring& path) {
  std::optional<std::wstring> found = FullWidePath(path);
  if (!found) return std::nullopt;
  const std::wstring& full = *found;
  // The prefix only where a name beside it might not fit otherwise: some of the system's own
  // components (the shell's link object) take a plain path only.
  if (full.size() + 24 < MAX_PATH || full.starts_with(L"\\\\?\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);  // a share
  return L"\\\\?\\" + full;
}

bool ReplaceWithNew(const std::wstring& path,
                    const std::function<bool(const std::wstring&)>& make) {
  // Windows refuses to replace a read-only file. The attribute is checked here as well, since
  // Wine keeps it as Unix permission bits, which don't stop a program that runs as root.
  const DWORD existing = GetFileAttributesW(path.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_READONLY) != 0) {
    return false;
  }
  const std::wstring made = NameBeside(path);
  if (!make(made)) {
    DeleteFileW(made.c_str());  // a file of ours, whatever `make` left of it
    return false;
  }
  if (!MoveFileExW(made.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(made.c_str());
    return false;
  }
  return true;
}

}  // namespace platform::win32
