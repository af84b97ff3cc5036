// The file layer against the Windows meanings the extraction relies on: on Windows the system's
// own, on Linux the layer's emulation of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/file_status.h"
#include "tests/support/host_command.h"
#include "tests/support/paths.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::CreateAlways;
using platform::CreateFolder;
using platform::File;
using platform::FolderResult;
using platform::NewFile;
using test_support::IsWritable;
using test_support::ReadFileBytes;
using test_support::WriteFileBytes;

class FileLayer : public ::testing::Test {
 protected:
  // A GBK path under the test's folder, as the program passes it.
  std::string At(const std::string& relative_gbk) const {
    return test_support::GbkPath(temp_.Path()) + "/" + relative_gbk;
  }
  // The same file as the system names it, from UTF-8.
  fs::path Native(const char8_t* relative) const { return temp_.Path() / fs::path(relative); }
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

// GBK names reach the file system as their characters: UTF-8 on Linux, UTF-16 on Windows.
TEST_F(FileLayer, GbkNamesAreStoredAsTheirCharacters) {
  // "安装" in GBK (B0 B2 D7 B0) and a character whose second byte is 0x5C (B1 5C).
  ASSERT_EQ(CreateFolder(At("\xB0\xB2\xD7\xB0").c_str()), FolderResult::kCreated);
  EXPECT_TRUE(fs::is_directory(Native(u8"安装")));
  NewFile file =
      CreateAlways(At("\xB0\xB2\xD7\xB0\\\xB1\x5C.txt").c_str(), platform::kAttributeNormal);
  ASSERT_TRUE(file.IsOpen());
  ASSERT_TRUE(file.Place());
  EXPECT_TRUE(fs::is_regular_file(Native(u8"安装/盶.txt")));
  EXPECT_TRUE(platform::PathExists(At("\xB0\xB2\xD7\xB0/\xB1\x5C.txt").c_str()));
  // Bytes that aren't GBK name nothing.
  EXPECT_FALSE(platform::PathExists(At("\xFF").c_str()));
  EXPECT_FALSE(CreateAlways(At("\x81\x20").c_str(), platform::kAttributeNormal).IsOpen());
}

// A new file takes the name only once it is whole: until then, and for good when it is never
// placed, the name keeps the old contents, and nothing is left beside it. Another name of the old
// file (a hard link) keeps the old contents instead of being written through.
TEST_F(FileLayer, CreateAlwaysReplacesAnExistingFileOnlyWhenPlaced) {
  WriteFileBytes(At("f"), "old contents");
  fs::create_hard_link(At("f"), At("other-name"));
  {
    NewFile abandoned = CreateAlways(At("f").c_str(), platform::kAttributeNormal);
    ASSERT_TRUE(abandoned.IsOpen());
    ASSERT_TRUE(abandoned.Write("partial", 7));
    EXPECT_EQ(ReadFileBytes(At("f")), "old contents");
  }
  EXPECT_EQ(ReadFileBytes(At("f")), "old contents");
  {
    NewFile file = CreateAlways(At("f").c_str(), platform::kAttributeNormal);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write("new", 3));
    EXPECT_EQ(ReadFileBytes(At("f")), "old contents");
    ASSERT_TRUE(file.Place());
    EXPECT_EQ(ReadFileBytes(At("f")), "new");
    EXPECT_FALSE(file.Place());  // placed once; the object holds nothing any more
  }
  EXPECT_EQ(ReadFileBytes(At("f")), "new");
  EXPECT_EQ(ReadFileBytes(At("other-name")), "old contents");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp_.Path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"f", "other-name"}));
}

TEST_F(FileLayer, ReadOnlyAttributeHoldsEvenForRoot) {
  {
    NewFile file = CreateAlways(At("ro").c_str(), platform::kAttributeReadOnly);
    ASSERT_TRUE(file.IsOpen());  // a new read-only file is still written through its handle
    ASSERT_TRUE(file.Write("keep", 4));
    ASSERT_TRUE(file.Place());
  }
  EXPECT_FALSE(IsWritable(At("ro")));
#ifndef _WIN32
  EXPECT_EQ(fs::status(At("ro")).permissions() & fs::perms::all & ~fs::perms::others_all &
                ~fs::perms::group_all,
            fs::perms::owner_read);
#endif
  EXPECT_FALSE(CreateAlways(At("ro").c_str(), platform::kAttributeNormal).IsOpen());
  EXPECT_EQ(ReadFileBytes(At("ro")), "keep");

  ASSERT_TRUE(platform::SetAttributes(At("ro").c_str(), platform::kAttributeNormal));
  EXPECT_TRUE(CreateAlways(At("ro").c_str(), platform::kAttributeNormal).IsOpen());
  ASSERT_TRUE(platform::SetAttributes(At("ro").c_str(), platform::kAttributeReadOnly));
  EXPECT_FALSE(CreateAlways(At("ro").c_str(), platform::kAttributeNormal).IsOpen());
}

// Held files are waited out for a moment (tests/extract/hold_test.cpp); readers share.
TEST_F(FileLayer, CreateAlwaysRefusesFoldersAndReadersShare) {
  ASSERT_EQ(CreateFolder(At("folder").c_str()), FolderResult::kCreated);
  EXPECT_FALSE(CreateAlways(At("folder").c_str(), platform::kAttributeNormal).IsOpen());
  EXPECT_FALSE(CreateAlways(At("missing/f").c_str(), platform::kAttributeNormal).IsOpen());

  ASSERT_TRUE(CreateAlways(At("read").c_str(), platform::kAttributeNormal).Place());
  File reader = platform::OpenExistingForReading(At("read").c_str());
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_TRUE(platform::OpenExistingForReading(At("read").c_str()).IsOpen());  // shared reading
}

// A link at a file's name (planted in a shared or a user's folder) is replaced, and what it points
// at stays as it was.
// The link is made and looked at by the build machine's own tools (`ln -s`, `test -L`): under Wine,
// whose files lie on the host's, mingw's library makes no symbolic links.
TEST_F(FileLayer, ASymbolicLinkIsReplacedNeverWrittenThrough) {
  using test_support::HostPath;
  using test_support::RunHostCommand;
  using test_support::StandardError;
  WriteFileBytes(At("target"), "outside");
  const auto host_test = [](std::vector<std::string> command) {
    return RunHostCommand(command, StandardError::kInOutput).exit_status;
  };
  ASSERT_EQ(host_test({"ln", "-s", HostPath(At("target")), HostPath(At("link"))}), 0);
  ASSERT_EQ(host_test({"test", "-L", HostPath(At("link"))}), 0);
  {
    NewFile file = CreateAlways(At("link").c_str(), platform::kAttributeNormal);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write("inside", 6));
    ASSERT_TRUE(file.Place());
  }
  EXPECT_NE(host_test({"test", "-L", HostPath(At("link"))}), 0) << "the link is still there";
  EXPECT_EQ(ReadFileBytes(At("link")), "inside");
  EXPECT_EQ(ReadFileBytes(At("target")), "outside");
}

TEST_F(FileLayer, TimesKeepNanosecondsAndZeroLeavesATimeAlone) {
  NewFile file = CreateAlways(At("t").c_str(), platform::kAttributeNormal);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.IsDiskFile());
  platform::FileTimes first;
  first.last_access = platform::UnixTimeToFileTime(1000000000);
  first.last_write = platform::UnixTimeToFileTime(1000000000);
  ASSERT_TRUE(file.SetTimes(first));
  platform::FileTimes times;
  times.last_write = platform::FileTime{platform::UnixTimeToFileTime(1555583038).ticks + 1234567};
  times.creation = platform::UnixTimeToFileTime(1);  // no Linux counterpart
  ASSERT_TRUE(file.SetTimes(times));
  ASSERT_TRUE(file.Place());  // taking the name changes no time
  const auto after = test_support::ReadStamps(At("t"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->last_write.seconds, 1555583038);
  EXPECT_EQ(after->last_write.nanoseconds, 123456700);
  EXPECT_EQ(after->last_access.seconds, 1000000000);
  EXPECT_EQ(after->last_access.nanoseconds, 0);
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
  EXPECT_FALSE(platform::OpenExistingForReading(At("").c_str()).IsOpen());  // a folder
  EXPECT_FALSE(platform::OpenExistingForReading(At("nothing").c_str()).IsOpen());
}

// CreateAlways against what is already at the name, and the file's bytes afterwards.
TEST_F(FileLayer, CreateAlwaysTable) {
  struct Case {
    const char* what;
    const char* name;               // GBK, under the test's folder
    std::function<void()> arrange;  // what is there before
    std::uint32_t attributes;       // of the new file
    bool opens;
    bool placed;
    std::optional<std::string> kept;  // the bytes left at the name when it isn't replaced
  };
  std::optional<File> holder;
  const platform::SharedHoldBound short_waits(300);  // the held case fails within it
  const auto existing = [this](const char* name, std::uint32_t attributes) {
    return [this, name, attributes] {
      WriteFileBytes(At(name), "before");
      ASSERT_TRUE(platform::SetAttributes(At(name).c_str(), attributes));
    };
  };
  constexpr std::uint32_t kNormal = platform::kAttributeNormal;
  const Case cases[] = {
      {"nothing there", "new", [] {}, kNormal, true, true, std::nullopt},
      {"a file", "plain", existing("plain", kNormal), kNormal, true, true, std::nullopt},
      {"an archived file", "archived", existing("archived", platform::kAttributeArchive), kNormal,
       true, true, std::nullopt},
      {"a read-only file", "read-only", existing("read-only", platform::kAttributeReadOnly),
       kNormal, false, false, "before"},
      // Windows replaces a hidden file only by one that is hidden too, as a member's is.
      {"a hidden file", "hidden", existing("hidden", platform::kAttributeHidden),
       platform::kAttributeHidden | platform::kAttributeArchive, true, true, std::nullopt},
      {"a file another handle holds", "held",
       [&] {
         WriteFileBytes(At("held"), "held");
         holder.emplace(platform::OpenExistingForReading(At("held").c_str()));
         ASSERT_TRUE(holder->IsOpen());
       },
       kNormal, true, false, "held"},
      {"a folder", "folder", [this] { fs::create_directory(At("folder")); }, kNormal, false, false,
       std::nullopt},
      {"a missing parent folder", "missing\\f", [] {}, kNormal, false, false, std::nullopt},
      {"a doubled separator, read as one", "sub\\\\f", [this] { fs::create_directory(At("sub")); },
       kNormal, true, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    NewFile file = CreateAlways(At(c.name).c_str(), c.attributes);
    EXPECT_EQ(file.IsOpen(), c.opens);
    // The file as the test reads it: '\' separates on Windows only.
    std::string native = At(c.name);
    std::replace(native.begin(), native.end(), '\\', '/');
    if (file.IsOpen()) {
      ASSERT_TRUE(file.Write("after", 5));
    }
    EXPECT_EQ(file.Place(), c.placed);
    if (c.placed) {
      EXPECT_EQ(ReadFileBytes(native), "after");
      EXPECT_TRUE(IsWritable(native));
#ifdef _WIN32
      EXPECT_EQ(test_support::Attributes(native) & platform::kAttributeHidden,
                c.attributes & platform::kAttributeHidden);
#endif
    } else if (c.kept) {
      holder.reset();
      EXPECT_EQ(ReadFileBytes(native), *c.kept);
    }
  }
}

#ifdef _WIN32
// A name Windows reads as a device, in any folder, or a path in the device namespace: no call
// reaches the system, so no device is ever opened in place of a file.
TEST_F(FileLayer, DeviceNamesAreNeverOpened) {
  const std::string names[] = {
      At("NUL"),     At("con.txt"), At("sub\\Com1"),         At("lpt9 .log"),
      At("CONOUT$"), "\\\\.\\NUL",  "\\\\?\\" + At("a.txt"), "//./CON",
  };
  fs::create_directory(At("sub"));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(CreateAlways(name.c_str(), platform::kAttributeNormal).IsOpen());
    EXPECT_FALSE(platform::OpenExistingForReading(name.c_str()).IsOpen());
    EXPECT_EQ(CreateFolder(name.c_str()), FolderResult::kFailed);
    EXPECT_FALSE(platform::PathExists(name.c_str()));
    EXPECT_FALSE(platform::SetAttributes(name.c_str(), platform::kAttributeNormal));
  }
  // Names that only look like devices are files like any other.
  for (const char* name : {"COM0", "CONSOLE", "LPT10", "nul-not.txt"}) {
    EXPECT_TRUE(CreateAlways(At(name).c_str(), platform::kAttributeNormal).IsOpen()) << name;
  }
}
#endif

}  // namespace
