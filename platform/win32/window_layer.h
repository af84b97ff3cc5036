#pragma once

#include <windows.h>

#include "platform/window_description.h"

// The Win32 window layer's own set-up, called by the process entry before the program's entry
// routine: the common controls, the window classes and the shutdown hook.
namespace platform::win32 {

void PrepareWindowLayer();

// Handles the messages waiting now as the loop would, and returns: for tests.
void ProcessPendingMessages();

// Destroys the loaded window and frees what it holds. Used by the shutdown sequence and by tests
// that load the window again.
void ReleaseWindow();

// The private message that carries a call from another thread to the window thread.
inline constexpr UINT kRunCallMessage = WM_APP + 1;
// The message, posted once the window shows, that initialises OLE for the window's thread.
inline constexpr UINT kInitialiseOleMessage = WM_APP + 2;

}  // namespace platform::win32
