#include "tests/support/host_command.h"

#include <cstdio>
#include <string>

#include "tests/support/paths.h"
#include "tests/support/temporary_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace test_support {
namespace {

// One argument for the shell, in single quotes.
std::string ShellQuoted(const std::string& argument) {
  std::string quoted = "'";
  for (char c : argument) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string ShellCommand(const std::vector<std::string>& arguments, StandardError standard_error) {
  std::string command = "cd / &&";
  // Appended in place: GCC 12 at -O3 takes `" " + ShellQuoted(...)`, which inserts at the front
  // of the temporary, for overlapping copies (-Wrestrict) that can't happen.
  for (const std::string& argument : arguments) command.append(" ").append(ShellQuoted(argument));
  return command + (standard_error == StandardError::kInOutput ? " 2>&1" : " 2>/dev/null");
}

}  // namespace

#ifdef _WIN32

namespace {

// Wine's own conversions between its Windows paths and the Unix paths behind them: exported by
// its kernel32, and absent on Windows itself, where these tests can't read files with Linux
// programs anyway.
using UnixFileName = char*(__cdecl*)(const wchar_t*);
using DosFileName = wchar_t*(__cdecl*)(const char*);

template <typename Function>
Function WineExport(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::wstring DosPath(const std::string& unix_path) {
  static const auto convert = WineExport<DosFileName>("wine_get_dos_file_name");
  wchar_t* dos = convert != nullptr ? convert(unix_path.c_str()) : nullptr;
  if (dos == nullptr) return std::wstring();
  std::wstring path(dos);
  HeapFree(GetProcessHeap(), 0, dos);
  return path;
}

}  // namespace

std::filesystem::path BuildMachinePath(const std::string& unix_path) {
  return std::filesystem::path(DosPath(unix_path));
}

std::string HostPath(const std::filesystem::path& path) {
  static const auto convert = WineExport<UnixFileName>("wine_get_unix_file_name");
  char* unix_path = convert != nullptr ? convert(path.wstring().c_str()) : nullptr;
  if (unix_path == nullptr) return std::string();
  std::string result(unix_path);
  HeapFree(GetProcessHeap(), 0, unix_path);
  return result;
}

// Wine starts a Unix program that CreateProcessW names, but keeps no handle to wait on and no
// pipe to its output. So the command runs in a script that writes the output to a file and the
// exit status to another, renamed into place last, which is then waited for.
HostCommandResult RunHostCommand(const std::vector<std::string>& arguments,
                                 StandardError standard_error) {
  HostCommandResult result;
  TemporaryFolder folder;
  const std::filesystem::path script = folder.Path() / "run.sh";
  const std::filesystem::path output = folder.Path() / "output";
  const std::filesystem::path status = folder.Path() / "status";
  const std::string status_part = ShellQuoted(HostPath(status) + ".part");
  // The build machine's programs print UTF-8, whichever locale the Windows program runs in.
  // Appended in place, as the command is (see ShellCommand).
  std::string script_text = "export LC_ALL=C.UTF-8\n(";
  script_text.append(ShellCommand(arguments, standard_error))
      .append(") >")
      .append(ShellQuoted(HostPath(output)))
      .append("\necho $? >" + status_part + " && mv " + status_part + " ")
      .append(ShellQuoted(HostPath(status)))
      .append("\n");
  WriteFileBytes(script, script_text);
  const std::wstring shell = DosPath("/bin/sh");
  // Wine splits the command line by the Windows rules into the shell's arguments.
  std::wstring command_line = L"sh \"" + Utf8Path(HostPath(script)).wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (shell.empty() || !CreateProcessW(shell.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                                       0, nullptr, nullptr, &startup, &process)) {
    result.output = "the host's shell could not be started";
    return result;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  constexpr int kWaitSteps = 12000;  // 10 ms each: two minutes, for a reader that hangs
  for (int step = 0; step < kWaitSteps; ++step) {
    if (GetFileAttributesW(status.c_str()) != INVALID_FILE_ATTRIBUTES) {
      result.output = ReadFileBytes(output);
      result.exit_status = std::stoi(ReadFileBytes(status));
      return result;
    }
    Sleep(10);
  }
  result.output = "the host's command did not end";
  return result;
}

#else

std::filesystem::path BuildMachinePath(const std::string& unix_path) {
  return unix_path;
}

std::string HostPath(const std::filesystem::path& path) {
  return std::filesystem::absolute(path).string();  // the command runs from the root folder
}

HostCommandResult RunHostCommand(const std::vector<std::string>& arguments,
                                 StandardError standard_error) {
  HostCommandResult result;
  std::FILE* pipe = popen(ShellCommand(arguments, standard_error).c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[65536];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.output.append(buffer, count);
  }
  const int status = pclose(pipe);
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

#endif

}  // namespace test_support
