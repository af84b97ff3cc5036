// The Linux steps of the process's life.
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/process_internal.h"

namespace platform {

void SystemStartUp() {
  std::error_code error;
  // /proc/self/exe leads to the running program's file, so relative paths start from its folder
  // wherever it was launched; if either step fails, the current folder stays unchanged.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) std::filesystem::current_path(executable.parent_path(), error);
}

void SystemShutDown() noexcept {}

void ReportFatalErrorByDefault(const std::string& message_gbk) {
  ReportFatalErrorOnStandardError(message_gbk.c_str());
}

}  // namespace platform
