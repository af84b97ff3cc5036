/*
 * Starts the platform, loads the wizard's window and runs its message loop.
 */
#include "app/setup_main.h"

#include "app/globals.h"
#include "app/setup_window.h"
#include "platform/lifecycle.h"
#include "platform/window.h"

int SetupMain() {
  platform::StartUp();
  StartRoutine();
  // Registered before any click handler can fill the globals.
  platform::RegisterShutdownCallback(ReleaseGlobals);
  platform::LoadStartupWindow(SetupWindowDescription());
  platform::RunMessageLoop();
  return 0;
}

void StartRoutine() {}

void OnWindowCreated() {}
