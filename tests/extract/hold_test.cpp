// Files that something else holds for a moment (a scanner, a sync client, another copy): the file
// layer waits a hold out for a bounded time, on Windows (sharing modes) and on Linux (the layer's
// locks) alike, and never loses the old file or leaves a new one behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/hold_wait.h"
#include "platform/common/leftovers.h"
#include "platform/files.h"
#include "tests/support/paths.h"
#include "tests/support/temporary_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using platform::Attempt;
using platform::File;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;
constexpr std::uint32_t kNormal = platform::kAttributeNormal;

unsigned long ThisProcess() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// The policy alone, with attempts that report what the table says.
TEST(WaitOutHolds, TriesUntilDoneOrFailedOrPastTheBound) {
  struct Case {
    const char* what;
    std::vector<Attempt> results;  // the last one repeats
    bool done;
    std::size_t tries;  // 0: more than one, as many as the bound allows
  };
  const Case cases[] = {
      {"done at once", {Attempt::kDone}, true, 1},
      {"a refusal is not waited out", {Attempt::kFailed}, false, 1},
      {"a hold that ends",
       {Attempt::kHeld, Attempt::kHeld, Attempt::kHeld, Attempt::kDone},
       true,
       4},
      {"a hold, then a refusal", {Attempt::kHeld, Attempt::kFailed}, false, 2},
      {"a hold past the bound", {Attempt::kHeld}, false, 0},
  };
  for (const Case& c : cases) {
    std::size_t tries = 0;
    const bool done =
        platform::WaitOutHolds([&] { return c.results[std::min(tries++, c.results.size() - 1)]; },
                               std::chrono::milliseconds(300));
    EXPECT_EQ(done, c.done) << c.what;
    if (c.tries != 0) {
      EXPECT_EQ(tries, c.tries) << c.what;
    } else {
      EXPECT_GT(tries, 2u) << c.what;
    }
  }
}

class Holds : public ::testing::Test {
 protected:
  std::string At(const std::string& name) const {
    return test_support::GbkPath(temp_.Path()) + "/" + name;
  }
  // What the folder holds but the given names: new files left behind.
  std::vector<std::string> OthersThan(const std::vector<std::string>& names) const {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(temp_.Path())) {
      const std::string name = entry.path().filename().string();
      if (std::find(names.begin(), names.end(), name) == names.end()) others.push_back(name);
    }
    return others;
  }
  test_support::TemporaryFolder temp_;
};

// Holds `file` for `milliseconds` on a thread of its own, then lets go.
class ReleaseLater {
 public:
  ReleaseLater(File& file, int milliseconds)
      : thread_([&file, milliseconds] {
          std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
          file.Close();
        }) {}
  ~ReleaseLater() { thread_.join(); }

 private:
  std::thread thread_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A reader holds the old file (as a scanner or another copy's extraction does) and lets go after
// a moment: the new file takes its place then, not before.
TEST_F(Holds, AHoldThatEndsWithinTheBoundIsWaitedOut) {
  WriteFileBytes(At("wke.dll"), "old");
  File holder = platform::OpenExistingForReading(At("wke.dll").c_str());
  ASSERT_TRUE(holder.IsOpen());
  platform::NewFile replaced = platform::CreateAlways(At("wke.dll").c_str(), kNormal);
  ASSERT_TRUE(replaced.IsOpen());
  ASSERT_TRUE(replaced.Write("new", 3));
  const auto start = std::chrono::steady_clock::now();
  {
    const ReleaseLater release(holder, 700);
    ASSERT_TRUE(replaced.Place());
  }
  EXPECT_GE(SecondsSince(start), 0.65);
  EXPECT_EQ(ReadFileBytes(At("wke.dll")), "new");
  EXPECT_EQ(OthersThan({"wke.dll"}), std::vector<std::string>{});
}

// Held past the bound: the replacement fails just after the bound, not much later; the old file
// is whole, and no new file is left. Refusals that are no hold fail at once.
TEST_F(Holds, AHoldPastTheBoundFailsAndLosesNothing) {
  WriteFileBytes(At("wke.dll"), "the earlier installation's");
  File holder = platform::OpenExistingForReading(At("wke.dll").c_str());
  ASSERT_TRUE(holder.IsOpen());
  platform::NewFile file = platform::CreateAlways(At("wke.dll").c_str(), kNormal);
  ASSERT_TRUE(file.IsOpen());
  ASSERT_TRUE(file.Write("new", 3));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(file.Place());
  const double waited = SecondsSince(start);
  EXPECT_GE(waited, 5.0);
  EXPECT_LT(waited, 5.8);
  holder.Close();
  EXPECT_EQ(ReadFileBytes(At("wke.dll")), "the earlier installation's");
  EXPECT_EQ(OthersThan({"wke.dll"}), std::vector<std::string>{});

  fs::create_directory(temp_.Path() / "folder");
  WriteFileBytes(At("read-only"), "kept");
  ASSERT_TRUE(platform::SetAttributes(At("read-only").c_str(), platform::kAttributeReadOnly));
  for (const char* name : {"folder", "read-only"}) {
    SCOPED_TRACE(name);
    const auto refused = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform::CreateAlways(At(name).c_str(), kNormal).Place());
    EXPECT_LT(SecondsSince(refused), 0.3);
  }
}

// All the waits of one installation share one bound: under a shared bound of 1 s, a hold of 0.4 s
// is waited out, and a later one of 2 s only for what is left of the bound, and then given up.
TEST_F(Holds, WaitsUnderASharedBoundStopWhenItIsSpent) {
  WriteFileBytes(At("first"), "old");
  WriteFileBytes(At("second"), "old");
  const platform::SharedHoldBound bound(1000);
  // How long placing the file took while it was held.
  const auto replace_while_held = [this](const char* name, int hold, bool placed) {
    File holder = platform::OpenExistingForReading(At(name).c_str());
    platform::NewFile file = platform::CreateAlways(At(name).c_str(), kNormal);
    EXPECT_TRUE(holder.IsOpen() && file.Write("new", 3));
    const ReleaseLater release(holder, hold);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(file.Place(), placed) << name;
    return SecondsSince(start);
  };
  const double first = replace_while_held("first", 400, true);
  const double second = replace_while_held("second", 2000, false);
  EXPECT_GE(first, 0.38);
  EXPECT_NEAR(first + second, 1.0, 0.1);  // what was left of the bound, and no more
  EXPECT_EQ(ReadFileBytes(At("first")), "new");
  EXPECT_EQ(ReadFileBytes(At("second")), "old");
}

// Another process that lives while the test looks: its number names a live copy's files.
class LiveProcess {
 public:
  LiveProcess() {
#ifdef _WIN32
    // A copy of this program that never runs: made suspended and without a console, it starts
    // nothing that could outlive the test. (A console program's helper, left behind when its
    // client was ended early, kept Wine and the test's output open for good.)
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (length > 0 && length < MAX_PATH &&
        CreateProcessW(program, nullptr, nullptr, nullptr, FALSE,
                       CREATE_SUSPENDED | DETACHED_PROCESS, nullptr, nullptr, &startup,
                       &process_)) {
      CloseHandle(process_.hThread);
      number_ = process_.dwProcessId;
    }
#else
    char sleep[] = "sleep";
    char seconds[] = "30";
    char* arguments[] = {sleep, seconds, nullptr};
    if (posix_spawnp(&child_, "sleep", nullptr, nullptr, arguments, environ) == 0) {
      number_ = static_cast<unsigned long>(child_);
    }
#endif
  }
  ~LiveProcess() {
    if (number_ == 0) return;
#ifdef _WIN32
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hProcess);
#else
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
#endif
  }
  LiveProcess(const LiveProcess&) = delete;
  LiveProcess& operator=(const LiveProcess&) = delete;
  unsigned long Number() const {
    return number_;
  }

 private:
  unsigned long number_ = 0;
#ifdef _WIN32
  PROCESS_INFORMATION process_{};
#else
  pid_t child_ = 0;
#endif
};

// New files of a copy that was ended before they took their place are swept from the folders
// written, and so are those of an earlier process that had this one's number (numbers come round
// again, soon under Wine); a live copy's, a file something holds (even one named after an ended
// copy) and every name of another's making stay.
TEST_F(Holds, LeftoversOfEndedCopiesAreSwept) {
  const std::string ended = platform::NewFileName(0x7ffffff0, 3);
  const std::string same_number = platform::NewFileName(ThisProcess(), 4000);
  const std::string held = platform::NewFileName(0x7ffffff0, 4);
  const LiveProcess live_copy;
  ASSERT_NE(live_copy.Number(), 0u);
  const std::string live = platform::NewFileName(live_copy.Number(), 5);
  const std::vector<std::string> users = {"~vmnotours.new", "~vm12-3.new.txt", "report.new"};
  for (const std::string& name : {ended, same_number, held, live}) {
    WriteFileBytes(At(name), "left");
  }
  for (const std::string& name : users) WriteFileBytes(At(name), "the user's");
  const File holder = platform::OpenExistingForReading(At(held).c_str());
  ASSERT_TRUE(holder.IsOpen());
  ASSERT_TRUE(platform::CreateAlways(At("VelomarkV1.511.bat").c_str(), kNormal).Place());
  EXPECT_FALSE(fs::exists(temp_.Path() / ended));
  EXPECT_FALSE(fs::exists(temp_.Path() / same_number));
  EXPECT_TRUE(fs::exists(temp_.Path() / held));
  EXPECT_TRUE(fs::exists(temp_.Path() / live));
  for (const std::string& name : users) EXPECT_EQ(ReadFileBytes(At(name)), "the user's") << name;
}

}  // namespace
