#pragma once

// The life of the process: start-up, the shutdown-callback list and the ways to end.
namespace platform {

// Platform start-up, on the main thread: sets the current directory to the folder of the
// program's executable, records the main thread and prepares the window layer.
void StartUp();

// Appends `callback` to the shutdown-callback list unless the list holds it already.
void RegisterShutdownCallback(void (*callback)());

// Runs the shutdown sequence and ends the process with `code`: marks the shutdown as under way,
// releases the windows, calls each shutdown callback in the order of registration, releases the
// platform's own resources and ends the process. Any other thread ends with it. Main thread only.
[[noreturn]] void ExitProgram(int code);

}  // namespace platform
