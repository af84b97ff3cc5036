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
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
using platform::Attempt;
using platform::File;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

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

// A reader holds the old file (as a scanner does) and lets go after a moment: the new file takes
// its place. A writer holds a file (as another copy does): a reader waits for it.
TEST_F(Holds, AHoldThatEndsWithinTheBoundIsWaitedOut) {
  WriteFileBytes(At("wke.dll"), "old");
  {
    File holder = platform::OpenExistingForReading(At("wke.dll").c_str());
    ASSERT_TRUE(holder.IsOpen());
    std::thread release([&holder] {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      holder.Close();
    });
    File replaced = platform::CreateAlways(At("wke.dll").c_str(), platform::kAttributeNormal);
    release.join();
    ASSERT_TRUE(replaced.IsOpen());
    ASSERT_TRUE(replaced.Write("new", 3));
    ASSERT_TRUE(replaced.Close());
  }
  EXPECT_EQ(ReadFileBytes(At("wke.dll")), "new");
  {
    File writer = platform::CreateAlways(At("wke.dll").c_str(), platform::kAttributeNormal);
    ASSERT_TRUE(writer.IsOpen());
    std::thread release([&writer] {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      writer.Write("newer", 5);
      writer.Close();
    });
    File reader = platform::OpenExistingForReading(At("wke.dll").c_str());
    release.join();
    ASSERT_TRUE(reader.IsOpen());
    char bytes[8] = {};
    EXPECT_EQ(reader.Read(bytes, sizeof bytes), 5);
    EXPECT_EQ(std::string(bytes, 5), "newer");
  }
  EXPECT_EQ(OthersThan({"wke.dll"}), std::vector<std::string>{});
}

// Held past the bound: the replacement fails, the old file is whole, and no new file is left.
TEST_F(Holds, AHoldPastTheBoundFailsAndLosesNothing) {
  WriteFileBytes(At("wke.dll"), "the earlier installation's");
  File holder = platform::OpenExistingForReading(At("wke.dll").c_str());
  ASSERT_TRUE(holder.IsOpen());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::CreateAlways(At("wke.dll").c_str(), platform::kAttributeNormal).IsOpen());
  EXPECT_GE(std::chrono::steady_clock::now() - start, platform::kHoldBound);
  holder.Close();
  EXPECT_EQ(ReadFileBytes(At("wke.dll")), "the earlier installation's");
  EXPECT_EQ(OthersThan({"wke.dll"}), std::vector<std::string>{});
}

// New files of a copy that was ended before they took their place are swept from the folders
// written; a live copy's (this one's) and every name of another's making stay.
TEST_F(Holds, LeftoversOfEndedCopiesAreSwept) {
  const std::string ended = platform::NewFileName(0x7ffffff0, 3);
  const std::string live = platform::NewFileName(ThisProcess(), 4000);
  const std::vector<std::string> users = {"~vmnotours.new", "~vm12-3.new.txt", "report.new"};
  for (const std::string& name : {ended, live}) WriteFileBytes(At(name), "left");
  for (const std::string& name : users) WriteFileBytes(At(name), "the user's");
  File file = platform::CreateAlways(At("VelomarkV1.511.bat").c_str(), platform::kAttributeNormal);
  ASSERT_TRUE(file.IsOpen());
  file.Close();
  EXPECT_FALSE(fs::exists(temp_.Path() / ended));
  EXPECT_TRUE(fs::exists(temp_.Path() / live));
  for (const std::string& name : users) EXPECT_EQ(ReadFileBytes(At(name)), "the user's") << name;
}

}  // namespace
