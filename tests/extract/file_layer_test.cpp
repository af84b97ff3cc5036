// The Linux file layer against the Windows meanings the extraction relies on.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::CreateAlways;
using platform::CreateFolder;
using platform::File;
using platform::FolderResult;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

class FileLayer : public ::testing::Test {
 protected:
  std::string At(const std::string& relative) const { return (temp_.Path() / relative).string(); }
  test_support::TemporaryFolder temp_;
};

TEST_F(FileLayer, CreateFolderReportsWhatWindowsReports) {
  EXPECT_EQ(CreateFolder(At("a").c_str()), FolderResult::kCreated);
  EXPECT_EQ(CreateFolder(At("a").c_str()), FolderResult::kAlreadyExists);
  WriteFileBytes(At("file"), "x");
  EXPECT_EQ(CreateFolder(At("file").c_str()), FolderResult::kAlreadyExists);
  EXPECT_EQ(CreateFolder(At("missing/b").c_str()), FolderResult::kPathNotFound);
  EXPECT_EQ(CreateFolder(At("file/b").c_str()), FolderResult::kPathNotFound);
  // Both separators work, and a trailing one is accepted.
  EXPECT_EQ(CreateFolder(At("a\\c\\").c_str()), FolderResult::kCreated);
  EXPECT_TRUE(fs::is_directory(At("a/c")));
}

TEST_F(FileLayer, GbkNamesBecomeUtf8OnDisk) {
  // "安装" in GBK (B0 B2 D7 B0) and a character whose second byte is 0x5C (B1 5C).
  ASSERT_EQ(CreateFolder(At("\xB0\xB2\xD7\xB0").c_str()), FolderResult::kCreated);
  EXPECT_TRUE(fs::is_directory(At("安装")));
  File file =
      CreateAlways(At("\xB0\xB2\xD7\xB0\\\xB1\x5C.txt").c_str(), platform::kAttributeNormal);
  ASSERT_TRUE(file.IsOpen());
  file.Close();
  EXPECT_TRUE(fs::is_regular_file(At("安装/盶.txt")));
  EXPECT_TRUE(platform::PathExists(At("\xB0\xB2\xD7\xB0/\xB1\x5C.txt").c_str()));
  // Bytes that aren't GBK name nothing.
  EXPECT_FALSE(platform::PathExists(At("\xFF").c_str()));
  EXPECT_FALSE(CreateAlways(At("\x81\x20").c_str(), platform::kAttributeNormal).IsOpen());
}

TEST_F(FileLayer, CreateAlwaysReplacesAnExistingFile) {
  WriteFileBytes(At("f"), "old contents");
  fs::create_hard_link(At("f"), At("other-name"));
  {
    File file = CreateAlways(At("f").c_str(), platform::kAttributeNormal);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write("new", 3));
  }
  EXPECT_EQ(ReadFileBytes(At("f")), "new");
  EXPECT_EQ(ReadFileBytes(At("other-name")), "old contents");  // replaced, not written through
}

TEST_F(FileLayer, ReadOnlyAttributeHoldsEvenForRoot) {
  {
    File file = CreateAlways(At("ro").c_str(), platform::kAttributeReadOnly);
    ASSERT_TRUE(file.IsOpen());  // a new read-only file is still written through its handle
    ASSERT_TRUE(file.Write("keep", 4));
  }
  EXPECT_EQ(fs::status(At("ro")).permissions() & fs::perms::all & ~fs::perms::others_all &
                ~fs::perms::group_all,
            fs::perms::owner_read);
  EXPECT_FALSE(CreateAlways(At("ro").c_str(), platform::kAttributeNormal).IsOpen());
  EXPECT_EQ(ReadFileBytes(At("ro")), "keep");

  ASSERT_TRUE(platform::SetAttributes(At("ro").c_str(), platform::kAttributeNormal));
  EXPECT_TRUE(CreateAlways(At("ro").c_str(), platform::kAttributeNormal).IsOpen());
  ASSERT_TRUE(platform::SetAttributes(At("ro").c_str(), platform::kAttributeReadOnly));
  EXPECT_FALSE(CreateAlways(At("ro").c_str(), platform::kAttributeNormal).IsOpen());
}

TEST_F(FileLayer, CreateAlwaysRefusesFoldersAndFilesHeldElsewhere) {
  ASSERT_EQ(CreateFolder(At("folder").c_str()), FolderResult::kCreated);
  EXPECT_FALSE(CreateAlways(At("folder").c_str(), platform::kAttributeNormal).IsOpen());
  EXPECT_FALSE(CreateAlways(At("missing/f").c_str(), platform::kAttributeNormal).IsOpen());

  File writer = CreateAlways(At("held").c_str(), platform::kAttributeNormal);
  ASSERT_TRUE(writer.IsOpen());
  EXPECT_FALSE(CreateAlways(At("held").c_str(), platform::kAttributeNormal).IsOpen());
  EXPECT_FALSE(platform::OpenExistingForReading(At("held").c_str()).IsOpen());
  writer.Close();

  File reader = platform::OpenExistingForReading(At("held").c_str());
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_TRUE(platform::OpenExistingForReading(At("held").c_str()).IsOpen());  // shared reading
  EXPECT_FALSE(CreateAlways(At("held").c_str(), platform::kAttributeNormal).IsOpen());
}

TEST_F(FileLayer, ASymbolicLinkIsReplacedNeverWrittenThrough) {
  WriteFileBytes(At("target"), "outside");
  fs::create_symlink(At("target"), At("link"));
  {
    File file = CreateAlways(At("link").c_str(), platform::kAttributeNormal);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write("inside", 6));
  }
  EXPECT_FALSE(fs::is_symlink(At("link")));
  EXPECT_EQ(ReadFileBytes(At("link")), "inside");
  EXPECT_EQ(ReadFileBytes(At("target")), "outside");
}

TEST_F(FileLayer, TimesKeepNanosecondsAndZeroLeavesATimeAlone) {
  File file = CreateAlways(At("t").c_str(), platform::kAttributeNormal);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.IsDiskFile());
  struct stat before {};
  ASSERT_EQ(stat(At("t").c_str(), &before), 0);
  platform::FileTimes times;
  times.last_write = platform::FileTime{platform::UnixTimeToFileTime(1555583038).ticks + 1234567};
  times.creation = platform::UnixTimeToFileTime(1);  // no Linux counterpart
  ASSERT_TRUE(file.SetTimes(times));
  struct stat after {};
  ASSERT_EQ(stat(At("t").c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, 1555583038);
  EXPECT_EQ(after.st_mtim.tv_nsec, 123456700);
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
  EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);
}

TEST_F(FileLayer, ReadAndSeek) {
  WriteFileBytes(At("r"), "0123456789");
  File file = platform::OpenExistingForReading(At("r").c_str());
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Seek(0, File::From::kEnd), 10);
  EXPECT_EQ(file.Seek(-4, File::From::kCurrent), 6);
  char bytes[8] = {};
  EXPECT_EQ(file.Read(bytes, sizeof bytes), 4);
  EXPECT_EQ(std::string(bytes, 4), "6789");
  EXPECT_EQ(file.Read(bytes, sizeof bytes), 0);
  EXPECT_FALSE(platform::OpenExistingForReading(temp_.Path().c_str()).IsOpen());  // a folder
  EXPECT_FALSE(platform::OpenExistingForReading(At("nothing").c_str()).IsOpen());
}

}  // namespace
