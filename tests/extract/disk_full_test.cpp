// A disk that fills up in the middle of a member: result 0, the earlier file at that member's name
// kept whole, nothing else lost or left beside, and a second attempt with room enough installs
// everything. On a small tmpfs where the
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
  void SetUp() override { WriteArchiveWithASecondOf(3 * kLimit); }

  // Incompressible, so the archive outgrows the limit too.
  void WriteArchiveWithASecondOf(std::size_t size) {
    second_ = Noise(size, 7);
    WriteArchive(Build({{Header("first"), Lines("first", 20000)},
                        {Header("second"), second_},
                        {Header("third"), Lines("third", 20000)}})
                     .bytes);
  }

  // An earlier installation's second member and a file of the user's.
  static void Arrange(const fs::path& destination) {
    fs::create_directories(destination);
    test_support::WriteFileBytes(destination / "keep.txt", "keep");
    test_support::WriteFileBytes(destination / "second", "the earlier second");
  }

  // What a full disk leaves: the first member whole, the earlier second one whole, no third, the
  // user's file untouched, and nothing else.
  void ExpectStoppedInTheSecondMember(const fs::path& destination) {
    EXPECT_EQ(test_support::ReadFileBytes(destination / "first"), Unzip(ArchivePath(), "first"));
    EXPECT_EQ(test_support::ReadFileBytes(destination / "second"), "the earlier second");
    EXPECT_FALSE(fs::exists(destination / "third"));
    EXPECT_EQ(test_support::ReadFileBytes(destination / "keep.txt"), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(destination), fs::directory_iterator()), 3);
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
  Arrange(destination);

  EXPECT_EQ(Extract(GbkPath(destination)), 0);
  ExpectStoppedInTheSecondMember(destination);
  ASSERT_TRUE(disk.Resize("8m"));
  ExpectASecondAttemptInstallsEverything(destination);
}

// The same under RLIMIT_FSIZE, where a write beyond the limit fails with EFBIG: works on every
// machine. The extraction runs in a child process so the limit stays there. The disk fills in
// the middle of the second member, or only with its last few bytes, the last write of all.
TEST_F(DiskFull, UnderAFileSizeLimit) {
  for (const std::size_t size : {3 * kLimit, kLimit + 1000}) {
    SCOPED_TRACE(size);
    WriteArchiveWithASecondOf(size);
    const fs::path destination = Root() / ("dest-" + std::to_string(size));
    Arrange(destination);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{kLimit, kLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
      _exit(10 + ExtractArchive(ArchivePath().c_str(), destination.c_str()));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 10) << "the result plus 10";
    ExpectStoppedInTheSecondMember(destination);
    ExpectASecondAttemptInstallsEverything(destination);  // in this process, with no limit
  }
}

}  // namespace
}  // namespace extract_test
