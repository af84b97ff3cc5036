#pragma once

#include <string_view>

namespace platform {

// Whether opening or creating `path` could reach a device instead of a file or folder: a path in
// the device namespace (\\.\ or \\?\), or a level that Windows reads as a device in any folder
// (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9 with or without an extension, CONIN$, CONOUT$).
// The file layer refuses such paths before any call reaches the system.
bool NamesADevice(std::wstring_view path);

}  // namespace platform
