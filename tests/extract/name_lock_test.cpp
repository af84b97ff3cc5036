// Linux: the layer's locks belong to the file at the name. Two copies replacing one name over and
// over never leave a file partial at it nor anything beside it, and a reader that holds the name
// holds the file standing there, whole, for as long as it reads. A file system that refuses the
// lock for another reason than a holder (NFS) is not waited for.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/file_faults.h"
#include "platform/common/leftovers.h"
#include "platform/files.h"
#include "tests/support/paths.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::File;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;
constexpr std::uint32_t kNormal = platform::kAttributeNormal;

// The race is between names and locks, not the disk: a memory file system lets it run often.
fs::path QuickPlace() {
  return fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// A file a writer can be recognised by whole: `size` bytes of one letter.
std::string Content(char letter, std::size_t size) {
  return std::string(size, letter);
}

bool IsWhole(const std::string& bytes) {
  return !bytes.empty() && bytes == Content(bytes[0], bytes.size());
}

TEST(NameLocks, TwoWritersOnOneNameLeaveItWholeAndHeldReadersSeeTheFileAtTheName) {
  const test_support::TemporaryFolder temp(QuickPlace());
  const fs::path folder = temp.Path();
  ASSERT_FALSE(folder.empty());
  const std::string name = test_support::GbkPath(folder) + "/wke.dll";
  WriteFileBytes(name, Content('o', 4096));

  std::atomic<bool> writing{true};
  std::atomic<int> failed_places{0};
  // Each writer goes on for a few seconds, whatever a round costs in this build (many times more
  // under a sanitizer, and more while the reader holds the name), and at least some hundreds of
  // rounds: enough for the writers to meet each other and the reader often.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  const auto writer = [&](char letter, std::size_t size) {
    for (int round = 0; round < 20000 && (round < 300 || std::chrono::steady_clock::now() < until);
         ++round) {
      platform::NewFile file = platform::CreateAlways(name.c_str(), kNormal);
      const std::string bytes = Content(letter, size);
      if (!file.Write(bytes.data(), bytes.size()) || !file.Place()) ++failed_places;
    }
  };
  // While a reader holds the name, the file it holds is the one at the name, and it is whole.
  std::vector<std::string> reader_faults;
  int reads = 0;
  const auto reader = [&] {
    while (writing) {
      const auto taken = std::chrono::steady_clock::now();
      File held = platform::OpenExistingForReading(name.c_str());
      if (!held.IsOpen()) {
        reader_faults.push_back("the name could not be held");
        continue;
      }
      ++reads;
      std::string bytes;
      char buffer[16384];
      long long got = 0;
      while ((got = held.Read(buffer, sizeof buffer)) > 0) bytes.append(buffer, buffer + got);
      if (got < 0) reader_faults.push_back("the held file could not be read");
      struct stat open_file {};
      struct stat at_name {};
      if (fstat(static_cast<int>(held.Handle()), &open_file) != 0 ||
          stat(name.c_str(), &at_name) != 0 || open_file.st_ino != at_name.st_ino) {
        reader_faults.push_back("held a file no longer at the name");
      }
      if (!IsWhole(bytes)) reader_faults.push_back("read a partial file");
      held.Close();
      // A reader that lets go only for moments would keep the writers waiting past their bound
      // (under ThreadSanitizer a read holds the name for milliseconds): it leaves the name free
      // at least as long as it held it.
      const auto held_for = std::chrono::steady_clock::now() - taken;
      std::this_thread::sleep_for(
          std::max<std::chrono::steady_clock::duration>(held_for, std::chrono::microseconds(100)));
    }
  };
  std::thread reading(reader);
  {
    std::jthread first(writer, 'a', 65536);
    std::jthread second(writer, 'b', 1000);
  }
  writing = false;
  reading.join();

  EXPECT_EQ(failed_places, 0);
  EXPECT_GT(reads, 0);
  EXPECT_EQ(reader_faults, std::vector<std::string>{});
  const std::string last = ReadFileBytes(name);
  EXPECT_TRUE(last == Content('a', 65536) || last == Content('b', 1000));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"wke.dll"});
}

// Every lock refused as NFS refuses it (not a holder): a file held by a reader is replaced at
// once, not after the bound.
class RefuseLocks : public platform::FileFaults {
 public:
  std::optional<platform::FileFault> Before(platform::FileOperation operation) override {
    if (operation != platform::FileOperation::kLock) return std::nullopt;
    return platform::FileFault::kAccessDenied;
  }
};

TEST(NameLocks, ALockRefusedForAnotherReasonThanAHolderReplacesTheFileAtOnce) {
  const test_support::TemporaryFolder temp;
  const std::string name = test_support::GbkPath(temp.Path()) + "/wke.dll";
  WriteFileBytes(name, "old");
  File holder = platform::OpenExistingForReading(name.c_str());  // locked for real
  ASSERT_TRUE(holder.IsOpen());

  RefuseLocks refuse;
  platform::StandBeneathFiles(&refuse);
  const auto start = std::chrono::steady_clock::now();
  platform::NewFile file = platform::CreateAlways(name.c_str(), kNormal);
  const bool placed = file.Write("new", 3) && file.Place();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  File reader = platform::OpenExistingForReading(name.c_str());
  platform::StandBeneathFiles(nullptr);

  EXPECT_TRUE(placed);
  EXPECT_LT(seconds, 0.3);
  EXPECT_TRUE(reader.IsOpen());
  EXPECT_EQ(ReadFileBytes(name), "new");
}

// Where locks are refused (a network home), a copy's file beside a name may be another machine's
// live one, whatever its process number says here: only one that no write has touched for a day is
// swept. Where locks work, the lock tells, and an ended copy's file goes at once.
TEST(NameLocks, WhereLocksAreRefusedOnlyALeftoverUntouchedForADayIsSwept) {
  const test_support::TemporaryFolder temp;
  const fs::path fresh = temp.Path() / platform::NewFileName(0x7ffffff0, 1);
  const fs::path old = temp.Path() / platform::NewFileName(0x7ffffff0, 2);
  WriteFileBytes(fresh, "being written");
  WriteFileBytes(old, "left two days ago");
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(48));
  const std::string folder = test_support::GbkPath(temp.Path());

  RefuseLocks refuse;
  platform::StandBeneathFiles(&refuse);
  platform::SweepLeftoversIn(folder.c_str());
  platform::StandBeneathFiles(nullptr);
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(old));

  platform::SweepLeftoversIn(folder.c_str());
  EXPECT_FALSE(fs::exists(fresh));
}

}  // namespace
