#pragma once

#include <string>

namespace platform::qt {

// The fatal-error report: a message box on the window thread (waited for when another thread
// reports), and the same text on standard error.
void ShowFatalErrorBox(const std::string& message_gbk);

}  // namespace platform::qt
