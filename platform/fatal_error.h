#pragma once

#include <string>

namespace platform {

// Reports a fatal error to the user (a message box with the GBK message), empties the
// shutdown-callback list without calling anything in it and ends the process with -1.
// Callable from any thread.
[[noreturn]] void FatalError(const std::string& message);

// Tests replace the message box with a reporter of their own; nullptr restores the box.
using FatalErrorReporter = void (*)(const std::string& message);
void SetFatalErrorReporter(FatalErrorReporter reporter);

}  // namespace platform
