// The shell link file that CreateShortcut saves, read back by lnkinfo and from its header bytes.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/shell_link_format.h"
#include "platform/shortcut.h"
#include "tests/shortcut/link_reader.h"
#include "tests/support/temporary_folder.h"

namespace {

using test_support::LinkFlags;
using test_support::ReadFileBytes;
using test_support::RunLnkinfo;
using test_support::ShowCommand;

constexpr std::uint32_t kHasLinkTargetIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasName = 0x04;
constexpr std::uint32_t kHasRelativePath = 0x08;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;
constexpr std::uint32_t kIsUnicode = 0x80;

std::string Utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

struct LinkCase {
  const char* what;
  const char* target;  // GBK, as the program passes it
  const char* description;
  const char* arguments;
  const char* working_directory;
  std::string shown_target;  // what lnkinfo reports, UTF-8
  std::string shown_working_directory;
};

TEST(CreateShortcut, SavesALinkThatLnkinfoReadsBack) {
  const LinkCase cases[] = {
      {"default folder", "C:\\Users\\u\\AppData\\Roaming\\Velomark1.511\\Velomark1.511.exe",
       "Velomark1.511", "", "C:\\Users\\u\\AppData\\Roaming\\Velomark1.511",
       "C:\\Users\\u\\AppData\\Roaming\\Velomark1.511\\Velomark1.511.exe",
       "C:\\Users\\u\\AppData\\Roaming\\Velomark1.511"},
      {"Chinese folder", "D:\\软件\\速度标记\\Velomark1.511.exe", "Velomark1.511", "",
       "D:\\软件\\速度标记", Utf8(u8"D:\\软件\\速度标记\\Velomark1.511.exe"),
       Utf8(u8"D:\\软件\\速度标记")},
      {"arguments and a Linux path", "/home/u/Velomark1.511\\Velomark1.511.exe", "Velomark1.511",
       "--safe", "/home/u/Velomark1.511", "/home/u/Velomark1.511\\Velomark1.511.exe",
       "/home/u/Velomark1.511"},
  };
  test_support::TemporaryFolder folder;
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = (folder.Path() / "VelomarkV1.511.lnk").string();
    ASSERT_EQ(platform::CreateShortcut(link.c_str(), c.target, c.description, c.arguments,
                                       c.working_directory),
              1);
    const test_support::LnkinfoReport report = RunLnkinfo(link);
    ASSERT_EQ(report.exit_status, 0) << report.output;
    EXPECT_EQ(report.Field("Local path"), c.shown_target);
    EXPECT_EQ(report.Field("Working directory"), c.shown_working_directory);
    EXPECT_EQ(report.Field("Description"), c.description);
    EXPECT_EQ(report.Has("Command line arguments"), *c.arguments != '\0');
    if (*c.arguments != '\0') {
      EXPECT_EQ(report.Field("Command line arguments"), c.arguments);
    }

    const std::string bytes = ReadFileBytes(link);
    ASSERT_GE(bytes.size(), 76u);
    EXPECT_EQ(test_support::LittleEndian32(bytes, 0), 0x4Cu);  // header size
    EXPECT_EQ(bytes.substr(4, 16),
              std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
    EXPECT_EQ(ShowCommand(bytes), 5u) << "SW_SHOW, not SW_SHOWNORMAL";
    const std::uint32_t flags = LinkFlags(bytes);
    EXPECT_EQ(flags & (kHasLinkTargetIdList | kHasRelativePath | kHasIconLocation | kIsUnicode),
              0u);
    EXPECT_EQ(flags & (kHasLinkInfo | kHasName | kHasWorkingDir),
              kHasLinkInfo | kHasName | kHasWorkingDir);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0')) << "the terminal block";
  }
}

TEST(CreateShortcut, LeavesEmptyStringsOut) {
  test_support::TemporaryFolder folder;
  const std::string link = (folder.Path() / "empty.lnk").string();
  ASSERT_EQ(platform::CreateShortcut(link.c_str(), "\\Velomark1.511.exe", "", "", ""), 1);
  const test_support::LnkinfoReport report = RunLnkinfo(link);
  ASSERT_EQ(report.exit_status, 0) << report.output;
  EXPECT_EQ(report.Field("Local path"), "\\Velomark1.511.exe");
  EXPECT_FALSE(report.Has("Description"));
  EXPECT_FALSE(report.Has("Working directory"));
  EXPECT_FALSE(report.Has("Command line arguments"));
  EXPECT_EQ(LinkFlags(ReadFileBytes(link)) & (kHasName | kHasWorkingDir | kHasArguments), 0u);
}

TEST(CreateShortcut, FailsWithoutAFile) {
  test_support::TemporaryFolder folder;
  const std::string missing_parent = (folder.Path() / "no such folder" / "a.lnk").string();
  EXPECT_EQ(platform::CreateShortcut(missing_parent.c_str(), "C:\\a.exe", "a", "", "C:\\"), 0);
  EXPECT_EQ(platform::CreateShortcut("", "C:\\a.exe", "a", "", "C:\\"), 0);
  // A string longer than a string entry can count.
  const std::string too_long(70000, 'a');
  const std::string link = (folder.Path() / "long.lnk").string();
  EXPECT_EQ(platform::CreateShortcut(link.c_str(), "C:\\a.exe", too_long.c_str(), "", "C:\\"), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(SerializeShellLink, CountsStringsInBytesOfTheCodePage) {
  // "速度" is four GBK bytes: the ANSI form counts code-page units, not characters.
  const auto link = platform::SerializeShellLink({.target = "",
                                                  .description = "速度",
                                                  .arguments = "",
                                                  .working_directory = "",
                                                  .show_command = 5});
  ASSERT_TRUE(link.has_value());
  const std::string bytes(link->begin(), link->end());
  ASSERT_EQ(bytes.size(), 76u + 2 + 4 + 4);  // header, count, string, terminal block
  EXPECT_EQ(bytes.substr(76, 2), std::string("\x04\x00", 2));
  EXPECT_EQ(bytes.substr(78, 4), "\xCB\xD9\xB6\xC8");
  EXPECT_EQ(LinkFlags(bytes), kHasName) << "no target, no link information";
}

}  // namespace
