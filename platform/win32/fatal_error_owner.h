#pragma once

#include <windows.h>

namespace platform::win32 {

// The window a fatal error's message box belongs to, as the window layer tells it from any thread
// (null while there is none). The box then disables the wizard until it is closed, so that the
// report can't be left behind or the wizard closed under it with an ordinary exit code.
using FatalErrorOwner = HWND (*)() noexcept;
void SetFatalErrorOwner(FatalErrorOwner owner) noexcept;

}  // namespace platform::win32
