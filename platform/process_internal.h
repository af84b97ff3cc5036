#pragma once

// What the realisations of the layer share about the process; the program doesn't call these.
namespace platform {

// The window layer's part of the shutdown sequence: releasing the windows, then its own
// resources. Either may be null.
void SetShutdownHooks(void (*release_windows)(), void (*release_resources)());

bool IsMainThread() noexcept;
bool ShutdownUnderWay() noexcept;

// Ends the process at once with `code`, after flushing the standard streams.
[[noreturn]] void EndProcess(int code) noexcept;

// The fatal-error report before a reporter of the window layer or of a test is set: standard error.
void ReportFatalErrorOnStandardError(const char* message_gbk);

}  // namespace platform
