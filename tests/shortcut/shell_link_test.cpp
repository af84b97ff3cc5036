// The shell link file that CreateShortcut saves, read back by lnkinfo and from its header bytes:
// on Windows written by the system's shell-link object, on Linux by the layer itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "platform/shortcut.h"
#include "tests/shortcut/link_reader.h"
#include "tests/support/paths.h"
#include "tests/support/temporary_folder.h"

#ifndef _WIN32
#include "platform/posix/shell_link_format.h"
#endif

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

#ifdef _WIN32
// The Chinese target reads back only where the ANSI code page is 936, and is let off elsewhere: the
// runs named for 936 must really run in it, or that check never runs at all.
TEST(CreateShortcut, RunsInTheCodePageItsRunIsNamedFor) {
  const char* locale = std::getenv("VELOMARK_WINE_LOCALE");
  const bool chinese = locale != nullptr && std::string(locale).starts_with("zh_CN");
  EXPECT_EQ(GetACP(), chinese ? 936u : 1252u) << (locale != nullptr ? locale : "(no locale)");
}
#endif

TEST(CreateShortcut, SavesALinkThatLnkinfoReadsBack) {
  const LinkCase cases[] = {
      {"default folder", "C:\\Users\\u\\AppData\\Roaming\\Velomark1.511\\Velomark1.511.exe",
       "Velomark1.511", "", "C:\\Users\\u\\AppData\\Roaming\\Velomark1.511",
       "C:\\Users\\u\\AppData\\Roaming\\Velomark1.511\\Velomark1.511.exe",
       "C:\\Users\\u\\AppData\\Roaming\\Velomark1.511"},
      {"Chinese folder", "D:\\软件\\速度标记\\Velomark1.511.exe", "Velomark1.511", "",
       "D:\\软件\\速度标记", Utf8(u8"D:\\软件\\速度标记\\Velomark1.511.exe"),
       Utf8(u8"D:\\软件\\速度标记")},
#ifdef _WIN32
      {"arguments", "C:\\Velomark1.511\\Velomark1.511.exe", "Velomark1.511", "--safe",
       "C:\\Velomark1.511", "C:\\Velomark1.511\\Velomark1.511.exe", "C:\\Velomark1.511"},
#else
      {"arguments and a Linux path", "/home/u/Velomark1.511\\Velomark1.511.exe", "Velomark1.511",
       "--safe", "/home/u/Velomark1.511", "/home/u/Velomark1.511\\Velomark1.511.exe",
       "/home/u/Velomark1.511"},
#endif
  };
  test_support::TemporaryFolder folder;
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path link = folder.Path() / "VelomarkV1.511.lnk";
    ASSERT_EQ(platform::CreateShortcut(test_support::GbkPath(link).c_str(), c.target, c.description,
                                       c.arguments, c.working_directory),
              1);
    const test_support::LnkinfoReport report = RunLnkinfo(link);
    ASSERT_EQ(report.exit_status, 0) << report.output;
    if (test_support::TargetReadsBack(c.shown_target)) {
      EXPECT_EQ(report.Field("Local path"), c.shown_target);
    }
    EXPECT_EQ(report.Field("Working directory"), c.shown_working_directory);
    EXPECT_EQ(report.Field("Description"), c.description);
    EXPECT_EQ(report.ValueOrEmpty("Command line arguments"), c.arguments);

    const std::string bytes = ReadFileBytes(link);
    ASSERT_GE(bytes.size(), 76u);
    EXPECT_EQ(test_support::LittleEndian32(bytes, 0), 0x4Cu);  // header size
    EXPECT_EQ(bytes.substr(4, 16),
              std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
    EXPECT_EQ(ShowCommand(bytes), 5u) << "SW_SHOW, not SW_SHOWNORMAL";
    const std::uint32_t flags = LinkFlags(bytes);
    EXPECT_EQ(flags & (kHasLinkInfo | kHasName | kHasWorkingDir),
              kHasLinkInfo | kHasName | kHasWorkingDir);
    EXPECT_EQ(flags & (kHasRelativePath | kHasIconLocation), 0u) << "neither is set";
#ifdef _WIN32
    EXPECT_EQ(flags & kIsUnicode, kIsUnicode) << "the wide interface writes Unicode strings";
#else
    // The layer writes no item list, and its strings in the ANSI code page.
    EXPECT_EQ(flags & (kHasLinkTargetIdList | kIsUnicode), 0u);
#endif
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0')) << "the terminal block";
  }
}

// Empty strings read back as empty, and a target without a drive names the root of the current
// drive: the shell makes it a full path on Windows, the layer keeps it as given on Linux.
TEST(CreateShortcut, LeavesEmptyStringsOut) {
  test_support::TemporaryFolder folder;
  const std::filesystem::path link = folder.Path() / "empty.lnk";
  ASSERT_EQ(platform::CreateShortcut(test_support::GbkPath(link).c_str(), "\\Velomark1.511.exe", "",
                                     "", ""),
            1);
  const test_support::LnkinfoReport report = RunLnkinfo(link);
  ASSERT_EQ(report.exit_status, 0) << report.output;
#ifdef _WIN32
  const std::string drive = test_support::Utf8(std::filesystem::current_path().root_name());
  EXPECT_EQ(report.Field("Local path"), drive + "\\Velomark1.511.exe");
#else
  EXPECT_EQ(report.Field("Local path"), "\\Velomark1.511.exe");
#endif
  EXPECT_EQ(report.ValueOrEmpty("Description"), "");
  EXPECT_EQ(report.ValueOrEmpty("Working directory"), "");
  EXPECT_EQ(report.ValueOrEmpty("Command line arguments"), "");
#ifndef _WIN32
  // The shell leaves an empty string out, its flag clear, and so does the layer; lnkinfo
  // 20181227 stops at a zero-length ANSI entry. On Windows the shell-link object decides.
  EXPECT_FALSE(report.Has("Description"));
  EXPECT_FALSE(report.Has("Working directory"));
  EXPECT_FALSE(report.Has("Command line arguments"));
  EXPECT_EQ(LinkFlags(ReadFileBytes(link)) & (kHasName | kHasWorkingDir | kHasArguments), 0u);
#endif
}

TEST(CreateShortcut, FailsWithoutAFile) {
  test_support::TemporaryFolder folder;
  const std::string missing_parent =
      test_support::GbkPath(folder.Path() / "no such folder" / "a.lnk");
  EXPECT_EQ(platform::CreateShortcut(missing_parent.c_str(), "C:\\a.exe", "a", "", "C:\\"), 0);
  EXPECT_EQ(platform::CreateShortcut("", "C:\\a.exe", "a", "", "C:\\"), 0);
#ifdef _WIN32
  // A field of bytes that aren't GBK has no UTF-16 form: no shortcut rather than a wrong one.
  // (The Linux layer stores the bytes as they are, in the ANSI form.)
  const std::string link = test_support::GbkPath(folder.Path() / "not-gbk.lnk");
  EXPECT_EQ(platform::CreateShortcut(link.c_str(), "C:\\\xFF.exe", "a", "", "C:\\"), 0);
  EXPECT_EQ(platform::CreateShortcut(link.c_str(), "C:\\a.exe", "a\x81", "", "C:\\"), 0);
#else
  // A string longer than a string entry can count. (The Windows shell cuts a long description
  // to its own limit and saves the rest.)
  const std::string too_long(70000, 'a');
  const std::string long_link = test_support::GbkPath(folder.Path() / "long.lnk");
  EXPECT_EQ(platform::CreateShortcut(long_link.c_str(), "C:\\a.exe", too_long.c_str(), "", "C:\\"),
            0);
#endif
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

#ifndef _WIN32
// The Linux layer's own writer of the format.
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

// Bytes that stand for no character are no field: the link is refused, as on Windows.
TEST(SerializeShellLink, RefusesAFieldThatIsNotText) {
  for (const char* broken : {"\x81", "D:\\\x81\x30", "\xFF\xFF"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(broken)));
    for (int field = 0; field < 4; ++field) {
      platform::ShellLinkFields fields{.target = "C:\\Velomark1.511.exe",
                                       .description = "Velomark1.511",
                                       .arguments = "",
                                       .working_directory = "C:\\",
                                       .show_command = 5};
      std::string_view* const chosen[] = {&fields.target, &fields.description, &fields.arguments,
                                          &fields.working_directory};
      ASSERT_TRUE(platform::SerializeShellLink(fields)) << "the same link with text";
      *chosen[field] = broken;
      EXPECT_FALSE(platform::SerializeShellLink(fields)) << "field " << field;
    }
  }
}

// What two independent readers make of the saved link: lnkinfo, and the published format read on
// its own (tests/support/read_lnk.py, which reads ANSI strings in Windows' code page 936 only).
std::map<std::string, std::string> ReadLnkFields(const std::filesystem::path& link) {
  const test_support::HostCommandResult run =
      test_support::RunHostCommand({"python3", READ_LNK_PY, test_support::HostPath(link)},
                                   test_support::StandardError::kInOutput);
  std::map<std::string, std::string> fields;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t colon = line.find(" : ");
    if (colon != std::string::npos) fields[line.substr(0, colon)] = line.substr(colon + 3);
  }
  if (run.exit_status != 0) fields["error"] = run.output;
  return fields;
}

// A field with a character code page 936 lacks (Hangul, GB18030's four bytes) puts every string
// in UTF-16 and the target in the link information in UTF-16 too, which both readers read whole;
// a link code page 936 can hold (the euro sign is its single byte 0x80) stays in ANSI.
TEST(CreateShortcut, TextsCodePage936LacksAreStoredInUnicodeAndReadBackWhole) {
  const struct {
    const char* what;
    std::string folder;  // GBK, as the program passes it
    std::string description;
    std::string shown_folder;  // UTF-8
    std::string shown_description;
    bool unicode;
  } cases[] = {
      {"Hangul in the folder", "D:\\\x83\x36\x84\x33\\Velomark", "Velomark1.511",
       Utf8(u8"D:\\한\\Velomark"), "Velomark1.511", true},
      {"the euro sign in the description", "D:\\\xBC\xDB\xB8\xF1", "\xBC\xDB\xB8\xF1\x80",
       Utf8(u8"D:\\价格"), Utf8(u8"价格€"), false},
  };
  test_support::TemporaryFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path link = folder.Path() / "VelomarkV1.511.lnk";
    const std::string target = c.folder + "\\Velomark1.511.exe";
    ASSERT_EQ(platform::CreateShortcut(test_support::GbkPath(link).c_str(), target.c_str(),
                                       c.description.c_str(), "", c.folder.c_str()),
              1);
    EXPECT_EQ(LinkFlags(ReadFileBytes(link)) & kIsUnicode, c.unicode ? kIsUnicode : 0u);
    const std::string shown_target = c.shown_folder + "\\Velomark1.511.exe";
    const auto fields = ReadLnkFields(link);
    EXPECT_FALSE(fields.contains("error")) << fields.at("error");
    EXPECT_EQ(fields.contains("Local path") ? fields.at("Local path") : "", shown_target);
    EXPECT_EQ(fields.contains("Description") ? fields.at("Description") : "", c.shown_description);
    EXPECT_EQ(fields.contains("Working directory") ? fields.at("Working directory") : "",
              c.shown_folder);
    const test_support::LnkinfoReport report = RunLnkinfo(link);
    ASSERT_EQ(report.exit_status, 0) << report.output;
    EXPECT_EQ(report.Field("Local path"), shown_target);
  }
}

#endif

}  // namespace
