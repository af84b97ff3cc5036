// The process entry of the Windows realisation: calls the program's entry routine once on the
// main thread, then runs the shutdown sequence with its result.
#include <windows.h>

#include "platform/lifecycle.h"

int SetupMain();

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  platform::ExitProgram(SetupMain());
}
