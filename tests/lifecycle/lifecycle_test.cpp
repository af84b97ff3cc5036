/*
 * Checks how the program ends and how it starts. The two endings run inside EXPECT_EXIT, which
 * executes its block in a child process and then matches both the exit code and everything written
 * to stderr, so the callbacks and the reporter set there never reach another test. First, Second
 * and Report write to stderr for that reason. The start-up test runs in the test process itself
 * and therefore puts the current folder back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/fatal_error.h"
#include "platform/lifecycle.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The exit code -1 as the system reports it: whole on Windows, its low eight bits elsewhere.
#ifdef _WIN32
constexpr int kFatalExitCode = -1;
#else
constexpr int kFatalExitCode = 255;
#endif

std::filesystem::path ProgramFolder() {
#ifdef _WIN32
  std::wstring path(32768, L'\0');
  // The call returns the length without the terminating null, so resizing to it drops the unused
  // rest of the buffer.
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return std::filesystem::path(path).parent_path();
#else
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

void First() {
  std::fputs("first ", stderr);
}
void Second() {
  std::fputs("second ", stderr);
}
void Report(const std::string& message) {
  std::fprintf(stderr, "reported: %s\n", message.c_str());
}

TEST(ShutdownDeathTest, ExitProgramCallsEachCallbackOnceInOrderAndEndsWithTheCode) {
  // The pattern is anchored at both ends: a repeated First or a swapped order would change the
  // text and fail the match.
  EXPECT_EXIT(
      {
        platform::RegisterShutdownCallback(First);
        platform::RegisterShutdownCallback(Second);
        platform::RegisterShutdownCallback(First);  // already there: not added again
        platform::ExitProgram(7);
      },
      ::testing::ExitedWithCode(7), "^first second $");
}

TEST(ShutdownDeathTest, AFatalErrorIsReportedAndEndsWithMinusOneWithoutTheCallbacks) {
  // First is registered only to prove that it stays silent; its "first " would break the anchored
  // pattern.
  EXPECT_EXIT(
      {
        platform::SetFatalErrorReporter(Report);
        platform::RegisterShutdownCallback(First);
        platform::FatalError("out of memory");
      },
      ::testing::ExitedWithCode(kFatalExitCode), "^reported: out of memory\n$");
}

TEST(StartUp, MovesTheCurrentDirectoryToTheProgramsFolder) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(std::filesystem::temp_directory_path().root_path());
  // If the test already stood in the program's folder, StartUp could do nothing and still pass.
  ASSERT_NE(std::filesystem::current_path(), ProgramFolder());
  platform::StartUp();
  // Compares the folders themselves, not their spelling, so a symbolic link in one path does no
  // harm.
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), ProgramFolder()));
  std::filesystem::current_path(before);
}

}  // namespace
