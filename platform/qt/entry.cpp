// The process entry of the Linux realisation: brings up the window framework, calls the program's
// entry routine once on the main thread, then runs the shutdown sequence with its result.
#include "platform/lifecycle.h"
#include "platform/qt/window_layer.h"

int SetupMain();

int main(int, char** argv) {
  platform::qt::PrepareWindowLayer(argv[0]);
  const int code = SetupMain();
  platform::ExitProgram(code);
}
