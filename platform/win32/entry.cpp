// The process entry of the Windows realisation: brings up the window layer, calls the program's
// entry routine once on the main thread, then runs the shutdown sequence with its result.
#include <windows.h>

#include "platform/lifecycle.h"
#include "platform/win32/system_library.h"
#include "platform/win32/window_layer.h"

int SetupMain();

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Before any window, COM object or dialog brings in a library by its short name.
  platform::win32::LoadLibrariesFromTheSystemOnly();
  platform::win32::PrepareWindowLayer();
  const int code = SetupMain();
  platform::ExitProgram(code);
}
