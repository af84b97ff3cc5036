#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/fatal_error.h"
#include "platform/lifecycle.h"

namespace {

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
  EXPECT_EXIT(
      {
        platform::SetFatalErrorReporter(Report);
        platform::RegisterShutdownCallback(First);
        platform::FatalError("out of memory");
      },
      ::testing::ExitedWithCode(255), "^reported: out of memory\n$");
}

TEST(StartUp, MovesTheCurrentDirectoryToTheProgramsFolder) {
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path("/");
  platform::StartUp();
  EXPECT_EQ(std::filesystem::current_path(),
            std::filesystem::read_symlink("/proc/self/exe").parent_path());
  std::filesystem::current_path(before);
}

}  // namespace
