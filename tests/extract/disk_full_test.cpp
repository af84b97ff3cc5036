// A disk that fills up in the middle of a member: result 0, the partial file kept, nothing else
// lost, and a second attempt with room enough installs everything. On a small tmpfs where the
// machine lets us mount one, and always under a file-size limit.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "tests/extract/extraction_fixture.h"
#include "tests/support/small_disk.h"

namespace extract_test {
namespace {

constexpr std::size_t kLimit = 256 * 1024;

class DiskFull : public Extraction {
 protected:
  void SetUp() override {
    second_ = Noise(3 * kLimit, 7);  // incompressible, so the archive outgrows the limit too
    WriteArchive(Build({{Header("first"), Lines("first", 20000)},
                        {Header("second"), second_},
                        {Header("third"), Lines("third", 20000)}})
                     .bytes);
  }

  // What a full disk leaves: the first member whole, the second as far as it went, no third,
  // and the file that was there before untouched.
  void ExpectStoppedInTheSecondMember(const fs::path& destination) {
    EXPECT_EQ(test_support::ReadFileBytes(destination / "first"), Unzip(ArchivePath(), "first"));
    const std::string partial = test_support::ReadFileBytes(destination / "second");
    EXPECT_GT(partial.size(), 0u);
    EXPECT_LT(partial.size(), second_.size());
    EXPECT_TRUE(second_.starts_with(partial));
    EXPECT_FALSE(fs::exists(destination / "third"));
    EXPECT_EQ(test_support::ReadFileBytes(destination / "keep.txt"), "keep");
  }

  // The partial file blocks nothing: once there is room, the same folder takes every member.
  void ExpectASecondAttemptInstallsEverything(const fs::path& destination) {
    ASSERT_EQ(Extract(GbkPath(destination)), 1);
    for (const char* name : {"first", "second", "third"}) {
      EXPECT_EQ(test_support::ReadFileBytes(destination / name), Unzip(ArchivePath(), name))
          << name;
      EXPECT_TRUE(IsWritable(destination / name)) << name;
    }
  }

  std::string second_;
};

TEST_F(DiskFull, OnASmallTmpfs) {
  const fs::path point = Root() / "small-disk";
  test_support::SmallDisk disk(point, "256k");
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.Error();
  const fs::path destination = point / "dest";
  fs::create_directories(destination);
  test_support::WriteFileBytes(destination / "keep.txt", "keep");

  EXPECT_EQ(Extract(GbkPath(destination)), 0);
  ExpectStoppedInTheSecondMember(destination);
  ASSERT_TRUE(disk.Resize("8m"));
  ExpectASecondAttemptInstallsEverything(destination);
}

// The same under RLIMIT_FSIZE, where a write beyond the limit fails with EFBIG: works on every
// machine. The extraction runs in a child process so the limit stays there.
TEST_F(DiskFull, UnderAFileSizeLimit) {
  fs::create_directories(Destination());
  test_support::WriteFileBytes(Destination() / "keep.txt", "keep");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kLimit, kLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
    _exit(10 + ExtractArchive(ArchivePath().c_str(), Destination().c_str()));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10) << "the result plus 10";
  ExpectStoppedInTheSecondMember(Destination());
  EXPECT_EQ(fs::file_size(Destination() / "second"), kLimit);
  ExpectASecondAttemptInstallsEverything(Destination());  // in this process, with no limit
}

}  // namespace
}  // namespace extract_test
