// The shortcut step and the script step, run against a desktop in a temporary home folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/text.h"
#include "install/script_step.h"
#include "install/shortcut_step.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "tests/shortcut/link_reader.h"
#include "tests/support/paths.h"
#include "tests/support/private_home.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::RunLnkinfo;
using test_support::WriteFileBytes;

// What 编辑框1 holds during a test, and how often the steps asked for it.
std::string install_folder;
int folder_reads = 0;

Text ReadInstallFolder() {
  ++folder_reads;
  return Text::Copy(install_folder.data(), install_folder.size());
}

std::string Utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

// The current directory moved to a folder while the object lives.
class ScopedCurrentPath {
 public:
  explicit ScopedCurrentPath(const fs::path& folder) : before_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~ScopedCurrentPath() { fs::current_path(before_); }
  ScopedCurrentPath(const ScopedCurrentPath&) = delete;
  ScopedCurrentPath& operator=(const ScopedCurrentPath&) = delete;

 private:
  fs::path before_;
};

// A home folder of its own with an empty desktop.
class DesktopSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.Root().empty());
    ASSERT_TRUE(fs::is_directory(desktop_));
    folder_reads = 0;
  }

  void RunBothSteps(const std::string& folder) {
    install_folder = folder;
    RunShortcutStep(ReadInstallFolder, version_);
    EXPECT_EQ(folder_reads, 2) << "target and working directory each read the folder";
    RunScriptStep(ReadInstallFolder, version_);
    EXPECT_EQ(folder_reads, 3) << "the script line reads it once more";
  }

  std::string Launcher() const { return ReadFileBytes(desktop_ / "VelomarkV1.511.bat"); }
  fs::path Link() const { return desktop_ / "VelomarkV1.511.lnk"; }

  test_support::PrivateHome home_;
  const fs::path desktop_ = home_.Desktop();
  const Text version_ = Text::Literal("1.511");
};

TEST_F(DesktopSteps, DefaultFolderGivesShortcutAndLauncher) {
  const std::string folder = "C:\\Users\\u\\AppData\\Roaming\\Velomark1.511";
  RunBothSteps(folder);

  const test_support::LnkinfoReport report = RunLnkinfo(Link());
  ASSERT_EQ(report.exit_status, 0) << report.output;
  EXPECT_EQ(report.Field("Local path"), folder + "\\Velomark1.511.exe");
  EXPECT_EQ(report.Field("Working directory"), folder);
  EXPECT_EQ(report.Field("Description"), "Velomark1.511");
  EXPECT_EQ(report.ValueOrEmpty("Command line arguments"), "");
  EXPECT_EQ(test_support::ShowCommand(ReadFileBytes(Link())), 5u);

  EXPECT_EQ(Launcher(), "start C:\\Users\\u\\AppData\\Roaming\\Velomark1.511\\Velomark1.511.exe");
  EXPECT_EQ(Launcher().size(), folder.size() + 24) << "no line end, no NUL";
}

TEST_F(DesktopSteps, ChineseFolderIsGbkInBothFiles) {
  const std::string folder = "C:\\用户\\文档\\Velomark1.511";
  ASSERT_EQ(folder.substr(3, 4), "\xD3\xC3\xBB\xA7") << "the literal is GBK";
  RunBothSteps(folder);

  const test_support::LnkinfoReport report = RunLnkinfo(Link());
  ASSERT_EQ(report.exit_status, 0) << report.output;
  const std::string target = Utf8(u8"C:\\用户\\文档\\Velomark1.511\\Velomark1.511.exe");
  if (test_support::TargetReadsBack(target)) {
    EXPECT_EQ(report.Field("Local path"), target);
  }
  EXPECT_EQ(report.Field("Working directory"), Utf8(u8"C:\\用户\\文档\\Velomark1.511"));

  EXPECT_EQ(Launcher(), "start " + folder + "\\Velomark1.511.exe");
  EXPECT_EQ(Launcher().size(), folder.size() + 24);
}

TEST_F(DesktopSteps, LauncherQuotesAndEscapesWhatTheInterpreterWouldMisread) {
  struct Case {
    const char* folder;
    const char* line;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Velomark1.511",
       "start \"\" \"C:\\Program Files\\Velomark1.511\\Velomark1.511.exe\""},
      {"C:\\R&D", "start \"\" \"C:\\R&D\\Velomark1.511.exe\""},
      {"C:\\a(1)", "start \"\" \"C:\\a(1)\\Velomark1.511.exe\""},
      {"C:\\[x]", "start \"\" \"C:\\[x]\\Velomark1.511.exe\""},
      {"C:\\{x}", "start \"\" \"C:\\{x}\\Velomark1.511.exe\""},
      {"C:\\a^b", "start \"\" \"C:\\a^b\\Velomark1.511.exe\""},
      {"C:\\a=b", "start \"\" \"C:\\a=b\\Velomark1.511.exe\""},
      {"C:\\a;b", "start \"\" \"C:\\a;b\\Velomark1.511.exe\""},
      {"C:\\a!b", "start \"\" \"C:\\a!b\\Velomark1.511.exe\""},
      {"C:\\a'b", "start \"\" \"C:\\a'b\\Velomark1.511.exe\""},
      {"C:\\a+b", "start \"\" \"C:\\a+b\\Velomark1.511.exe\""},
      {"C:\\a,b", "start \"\" \"C:\\a,b\\Velomark1.511.exe\""},
      {"C:\\a`b", "start \"\" \"C:\\a`b\\Velomark1.511.exe\""},
      {"C:\\a~1", "start \"\" \"C:\\a~1\\Velomark1.511.exe\""},
      {"C:\\中文 目录", "start \"\" \"C:\\中文 目录\\Velomark1.511.exe\""},
      // Second bytes of Chinese characters that equal [ ] ^ ` { } ~ are no operators.
      {"C:\\乕乚乛乣亄亇亊", "start C:\\乕乚乛乣亄亇亊\\Velomark1.511.exe"},
      {"C:\\plain-name_1.5\\", "start C:\\plain-name_1.5\\\\Velomark1.511.exe"},
      {"", "start \\Velomark1.511.exe"},
      // A batch file would expand %name%: each '%' is doubled, quoted or not.
      {"C:\\100%\\%PATH%", "start C:\\100%%\\%%PATH%%\\Velomark1.511.exe"},
      {"C:\\50% off", "start \"\" \"C:\\50%% off\\Velomark1.511.exe\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    install_folder = c.folder;
    RunScriptStep(ReadInstallFolder, version_);
    EXPECT_EQ(Launcher(), c.line);
  }
}

TEST_F(DesktopSteps, EmptyFolderPointsAtTheDriveRoot) {
  RunBothSteps("");
  const test_support::LnkinfoReport report = RunLnkinfo(Link());
  ASSERT_EQ(report.exit_status, 0) << report.output;
#ifdef _WIN32
  // The shell makes the target a full path on the current drive.
  const std::string drive = test_support::Utf8(fs::current_path().root_name());
  EXPECT_EQ(report.Field("Local path"), drive + "\\Velomark1.511.exe");
#else
  EXPECT_EQ(report.Field("Local path"), "\\Velomark1.511.exe");
  EXPECT_FALSE(report.Has("Working directory"));
#endif
  EXPECT_EQ(report.ValueOrEmpty("Working directory"), "");
  EXPECT_EQ(Launcher(), "start \\Velomark1.511.exe");
}

TEST_F(DesktopSteps, OverwritesEarlierFiles) {
  WriteFileBytes(Link(), std::string(4000, '#'));
  WriteFileBytes(desktop_ / "VelomarkV1.511.bat", std::string(4000, '#'));
  RunBothSteps("D:\\Velomark1.511");

  const std::string link = ReadFileBytes(Link());
  EXPECT_LT(link.size(), 4000u);
  EXPECT_EQ(link.find(std::string(16, '#')), std::string::npos)
      << "nothing of the old file is left";
  EXPECT_EQ(RunLnkinfo(Link()).Field("Local path"), "D:\\Velomark1.511\\Velomark1.511.exe");
  EXPECT_EQ(Launcher(), "start D:\\Velomark1.511\\Velomark1.511.exe");
}

TEST_F(DesktopSteps, UnwritableDesktopLeavesNoFiles) {
  // Relative names resolve here: a folder of the test's own, not the build's.
  const fs::path current = home_.Root() / "current";
  fs::create_directory(current);
  const ScopedCurrentPath in_current(current);

  // The desktop's path names a regular file, so nothing can be created in it.
  fs::remove(desktop_);
  WriteFileBytes(desktop_, "not a folder");
  RunBothSteps("C:\\Velomark1.511");
  EXPECT_EQ(ReadFileBytes(desktop_), "not a folder");

  // A desktop folder that doesn't exist is not created. (Windows gives no desktop folder at all
  // when it is missing, Linux the configured one, in which nothing can be made.) Either way both
  // steps fail, and nothing lands anywhere, in the current folder least of all.
  fs::remove(desktop_);
  EXPECT_FALSE(RunShortcutStep(ReadInstallFolder, version_));
  EXPECT_FALSE(RunScriptStep(ReadInstallFolder, version_));
  EXPECT_FALSE(fs::exists(desktop_));
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(home_.Root())) {
    if (!entry.is_directory()) files.insert(test_support::Utf8(fs::relative(entry, current)));
  }
  EXPECT_TRUE(files.empty()) << "no file anywhere in the home folder";
}

// A folder whose name the console's code page can't hold: Windows names it by its short form;
// Linux keeps no short names, so the launcher starts the shortcut beside it, which holds the
// name whole.
TEST_F(DesktopSteps, AFolderTheConsoleCantName) {
  const fs::path folder = home_.Root() / fs::path(u8"Łukasz 김민수");
  fs::create_directories(folder);
  install_folder = test_support::GbkPath(folder);
  EXPECT_TRUE(RunShortcutStep(ReadInstallFolder, version_));
  EXPECT_EQ(RunLnkinfo(Link()).Field("Working directory"), test_support::Utf8(folder));
  EXPECT_TRUE(RunScriptStep(ReadInstallFolder, version_));
#ifdef _WIN32
  const std::string short_folder = platform::ShortPath(install_folder.c_str()).value_or("");
  EXPECT_TRUE(platform::IsCodePage936Text(short_folder)) << short_folder;
  // Short names hold '~', which the launcher quotes.
  EXPECT_EQ(Launcher(), "start \"\" \"" + short_folder + "\\Velomark1.511.exe\"");
#else
  EXPECT_EQ(Launcher(), "start \"\" \"%~dp0VelomarkV1.511.lnk\"");
#endif
}

}  // namespace
