// The process's life as every system shares it: start-up, the shutdown-callback list, the
// shutdown sequence, fatal errors and the main thread. Each system adds its own start-up and
// shutdown steps and its default fatal-error report.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fatal_error.h"
#include "platform/lifecycle.h"
#include "platform/process_internal.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

std::mutex callbacks_mutex;
std::vector<void (*)()> shutdown_callbacks;
std::atomic<bool> shutdown_under_way{false};
std::atomic<FatalErrorReporter> fatal_error_reporter{nullptr};
void (*release_windows_hook)() = nullptr;
void (*release_resources_hook)() = nullptr;
std::thread::id main_thread;

std::vector<void (*)()> TakeShutdownCallbacks() {
  std::lock_guard lock(callbacks_mutex);
  return std::exchange(shutdown_callbacks, {});
}

}  // namespace

void StartUp() {
  main_thread = std::this_thread::get_id();
  SystemStartUp();
}

void SetShutdownHooks(void (*release_windows)(), void (*release_resources)()) {
  release_windows_hook = release_windows;
  release_resources_hook = release_resources;
}

bool IsMainThread() noexcept {
  return std::this_thread::get_id() == main_thread;
}

bool ShutdownUnderWay() noexcept {
  return shutdown_under_way.load();
}

void RegisterShutdownCallback(void (*callback)()) {
  std::lock_guard lock(callbacks_mutex);
  if (std::find(shutdown_callbacks.begin(), shutdown_callbacks.end(), callback) ==
      shutdown_callbacks.end()) {
    shutdown_callbacks.push_back(callback);
  }
}

void ExitProgram(int code) {
  shutdown_under_way.store(true);
  if (release_windows_hook != nullptr) release_windows_hook();
  for (void (*callback)() : TakeShutdownCallbacks()) callback();
  if (release_resources_hook != nullptr) release_resources_hook();
  SystemShutDown();
  EndProcess(code);
}

void EndProcess(int code) noexcept {
  std::fflush(nullptr);
  // _Exit: the worker may still run, so no static object may be destroyed under it.
  std::_Exit(code);
}

void ReportFatalErrorOnStandardError(const char* message_gbk) {
  const auto utf8 = GbkToUtf8(message_gbk);
  // Without printf, whose Windows runtime would add 20 KB to the program for this one line.
  std::fputs("velomark-setup: ", stderr);
  std::fputs(utf8 ? utf8->c_str() : message_gbk, stderr);
  std::fputc('\n', stderr);
}

void SetFatalErrorReporter(FatalErrorReporter reporter) {
  fatal_error_reporter.store(reporter);
}

void FatalError(const std::string& message) {
  shutdown_under_way.store(true);
  if (FatalErrorReporter reporter = fatal_error_reporter.load()) {
    reporter(message);
  } else {
    ReportFatalErrorByDefault(message);
  }
  TakeShutdownCallbacks();  // emptied without calling anything
  EndProcess(-1);
}

}  // namespace platform
