#pragma once

#include <string>

// What the realisations of the layer share about the process; the program doesn't call these.
namespace platform {

// The window layer's part of the shutdown sequence: releasing the windows, then its own
// resources. Either may be null.
void SetShutdownHooks(void (*release_windows)(), void (*release_resources)());

bool IsMainThread() noexcept;
bool ShutdownUnderWay() noexcept;

// Ends the process at once with `code`, after flushing the standard streams.
[[noreturn]] void EndProcess(int code) noexcept;

// The fatal-error report on standard error, as UTF-8.
void ReportFatalErrorOnStandardError(const char* message_gbk);

// Each system's own part of the process, around the shared one (platform/common/process.cpp):
// its start-up steps on the main thread (the current directory above all), called by StartUp;
void SystemStartUp();
// undoing them, the last step of the shutdown sequence before the process ends;
void SystemShutDown() noexcept;
// the fatal-error report before a reporter of the window layer or of a test is set.
void ReportFatalErrorByDefault(const std::string& message_gbk);

}  // namespace platform
