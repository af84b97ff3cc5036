// Stands in for the installed program in launch tests: notes where it was started from, in
// "started.txt" beside itself (its own path, then the current folder, UTF-8), and ends.
#include <windows.h>

#include <fstream>
#include <string>

#include "tests/win32_gui/utf8.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  std::wstring current(32768, L'\0');
  current.resize(GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data()));
  const std::wstring note = self.substr(0, self.rfind(L'\\')) + L"\\started.txt";
  std::ofstream(note.c_str(), std::ios::binary) << Utf8(self) << '\n' << Utf8(current) << '\n';
  return 0;
}
