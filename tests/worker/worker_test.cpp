#include <gtest/gtest.h>

#ifdef _WIN32
#include <objidl.h>
#include <shlobj.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/globals.h"
#include "app/install_worker.h"
#include "app/setup_window.h"
#include "common/byte_block.h"
#include "common/special_folder.h"
#include "install/payload.h"
#include "platform/common/leftovers.h"
#include "platform/files.h"
#include "platform/special_folders.h"
#include "platform/text_codec.h"
#include "tests/support/host_command.h"
#include "tests/support/paths.h"
#include "tests/support/private_home.h"
#include "tests/support/unzip.h"
#ifndef _WIN32
#include "tests/support/small_disk.h"
#endif
#include "tests/worker/recording_window.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;

constexpr const char* kMembers[] = {"1.ec", "wke.dll", "Velomark1.511.exe"};

std::string Gbk(const std::string& utf8) {
  return platform::Utf8ToGbk(utf8).value();
}

std::string PayloadBytes() {
  const auto bytes = ByteBlockView(PayloadBlock).Bytes();
  return std::string(bytes.begin(), bytes.end());
}

// What Info-ZIP unzip makes of a member of the payload.
std::optional<std::string> Unzip(const std::string& member) {
  return test_support::Unzip(test_support::BuildMachinePath(PAYLOAD_ARCHIVE_PATH), member);
}

// The worker's writes, in order, with the heading written only when nothing was installed.
std::vector<RecordedWrite> ExpectedWrites(bool installed) {
  std::vector<RecordedWrite> writes = {
      {按钮2, platform::kPropertyDisabled, "1"},
      {进度条1, platform::kProgressBarPosition, "20"},
      {进度条1, platform::kProgressBarPosition, "40"},
      {进度条1, platform::kProgressBarPosition, "70"},
      {按钮2, platform::kPropertyDisabled, "0"},
      {按钮2, platform::kButtonCaption, "完成"},
      {进度条1, platform::kProgressBarPosition, "100"},
  };
  if (!installed) writes.push_back({标签8, platform::kLabelCaption, "安装失败"});
  writes.push_back({选择夹1, platform::kTabPanelCurrentPage, "3"});
  return writes;
}

class InstallWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordedWrites().clear();
    SetCurrentPage(2);
    VersionText = Text::Literal("1.511");
  }

  void InstallInto(const std::string& folder_utf8) {
    SetInstallFolderText(Gbk(folder_utf8));
    InstallWorker();
  }
  void InstallInto(const fs::path& folder) { InstallInto(test_support::Utf8(folder)); }

  fs::path Desktop() const { return home_.Desktop(); }
  fs::path TemporaryArchive() const {
    return home_.ProgramTemporaryFolder() / "ifisfisjfisfjisajhduosajfiasj.tmp";
  }

  // A failure: the heading says so, and nothing was installed or placed on the desktop.
  void ExpectFailedAndNothingInstalled(const fs::path& folder) {
    EXPECT_EQ(RecordedWrites(), ExpectedWrites(false));
    for (const char* member : kMembers) EXPECT_FALSE(fs::exists(folder / member)) << member;
    EXPECT_TRUE(fs::is_empty(Desktop()));
  }

  test_support::PrivateHome home_;
  const fs::path root_ = home_.Root();
};

TEST_F(InstallWorkerTest, InstallsAndShowsEachStepInOrder) {
  const fs::path folder = root_ / fs::path(u8"安装 目录") / "Velomark1.511";
  InstallInto(folder);

  EXPECT_EQ(RecordedWrites(), ExpectedWrites(true));
  EXPECT_EQ(ReadFileBytes(TemporaryArchive()), PayloadBytes());
  for (const char* member : kMembers) {
    EXPECT_EQ(ReadFileBytes(folder / member), Unzip(member)) << member;
  }
  EXPECT_TRUE(fs::exists(Desktop() / "VelomarkV1.511.lnk"));
  EXPECT_EQ(ReadFileBytes(Desktop() / "VelomarkV1.511.bat"),
            Gbk("start \"\" \"" + test_support::Utf8(folder) + "\\Velomark1.511.exe\""));
}

// Linux only: on Windows the temporary-files folder is the user's own (TMP), where
// InstallsAndShowsEachStepInOrder finds the archive.
#ifndef _WIN32
// The temporary archive is written to the runtime folder, which is private to the user; without
// one, to a private folder of the user's cache.
TEST_F(InstallWorkerTest, TheTemporaryArchiveGoesToAPrivateFolder) {
  home_.Set("XDG_RUNTIME_DIR", nullptr);
  InstallInto(root_ / "app");
  EXPECT_EQ(RecordedWrites(), ExpectedWrites(true));
  const fs::path folder = home_.Home() / ".cache" / "velomark-setup";
  EXPECT_EQ(ReadFileBytes(folder / "ifisfisjfisfjisajhduosajfiasj.tmp"), PayloadBytes());
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}
#endif

// Every way the installation can't start: each fails at once, with the heading, and installs
// nothing: in particular no older archive that happens to lie at the temporary archive's name.
TEST_F(InstallWorkerTest, AnInstallationThatCantBeMadeSaysSoAndInstallsNothing) {
  const fs::path folder = root_ / "app";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string folder;
  };
  std::unique_ptr<platform::File> held;
  const Case cases[] = {
      {"a file where the folder should be", [&] { std::ofstream(folder) << "in the way"; },
       test_support::Utf8(folder)},
      {"an empty folder text", [] {}, ""},
      {"a folder in the temporary archive's place",
       [&] { fs::create_directory(TemporaryArchive()); }, test_support::Utf8(folder)},
      {"the temporary archive held by another copy that extracts it",
       [&] {
         test_support::WriteFileBytes(TemporaryArchive(), "another copy's archive");
         held = std::make_unique<platform::File>(
             platform::OpenExistingForReading(test_support::GbkPath(TemporaryArchive()).c_str()));
         ASSERT_TRUE(held->IsOpen());
       },
       test_support::Utf8(folder)},
      {"an older read-only archive, complete and installable",
       [&] {
         test_support::WriteFileBytes(TemporaryArchive(), PayloadBytes());
         fs::permissions(TemporaryArchive(), fs::perms::owner_read);
       },
       test_support::Utf8(folder)},
#ifndef _WIN32  // Windows keeps the user's temporary folder private with its own permissions
      {"a runtime folder that is someone else's",
       [&] { ASSERT_EQ(chown(home_.Runtime().c_str(), 65534, 65534), 0); },
       test_support::Utf8(folder)},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordedWrites().clear();
    SetCurrentPage(2);
    c.arrange();
    InstallInto(c.folder);
    ExpectFailedAndNothingInstalled(folder);
    EXPECT_FALSE(fs::exists("/ifisfisjfisfjisajhduosajfiasj.tmp"));

    held.reset();
    test_support::RemoveAll(folder);
    test_support::RemoveAll(home_.ProgramTemporaryFolder());
    fs::create_directory(home_.ProgramTemporaryFolder());
    fs::permissions(home_.ProgramTemporaryFolder(), fs::perms::owner_all);
  }
}

// Linux only: the small volume is a tmpfs, which Windows can't mount for a test.
#ifndef _WIN32
// Too little room for the archive in the temporary folder, or for the members in the
// installation folder: the installation fails before it writes anything on either volume.
TEST_F(InstallWorkerTest, TooLittleSpaceIsFoundBeforeAnythingIsWritten) {
  for (const bool small_temporary_folder : {true, false}) {
    SCOPED_TRACE(small_temporary_folder ? "small temporary folder" : "small installation volume");
    RecordedWrites().clear();
    SetCurrentPage(2);
    const fs::path point = small_temporary_folder ? home_.Runtime() : root_ / "small";
    test_support::SmallDisk disk(point, "4m");  // the archive takes 5.9 MB, its members 8.7 MB
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.Error();
    fs::permissions(point, fs::perms::owner_all);
    const fs::path folder = small_temporary_folder ? root_ / "app" : point / "app";

    InstallInto(folder);
    ExpectFailedAndNothingInstalled(folder);
    EXPECT_TRUE(fs::is_empty(point));
    EXPECT_TRUE(fs::is_empty(home_.Runtime()));
    EXPECT_FALSE(fs::exists(folder));
  }
}

// The temporary folder and the installation folder on one volume: the archive and the members
// must fit together, and what a second installation replaces (the archive and the members of the
// first) counts as room.
TEST_F(InstallWorkerTest, OneVolumeHoldsTheArchiveAndTheMembersTogether) {
  std::uint64_t members = 0;
  for (const char* member : kMembers) members += Unzip(member).value().size();
  const std::uint64_t archive = PayloadBytes().size();
  constexpr std::uint64_t kMiB = 1 << 20;
  const fs::path point = home_.Runtime();
  const fs::path folder = point / "app";

  {
    SCOPED_TRACE("room for either alone, not for both");
    test_support::SmallDisk disk(point, std::to_string(archive + members - kMiB));
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here: " << disk.Error();
    fs::permissions(point, fs::perms::owner_all);
    InstallInto(folder);
    ExpectFailedAndNothingInstalled(folder);
    EXPECT_TRUE(fs::is_empty(point));
  }
  // A second installation writes each new file whole beside the one it replaces: the archive alone,
  // and the members a group at a time (all three make one group), which free the old files' room
  // only when the group takes its place. So it needs the larger of the two twice for a moment.
  const std::uint64_t twice = std::max(archive, members);
  {
    SCOPED_TRACE("room for both, not for the larger twice: a second installation is refused");
    test_support::SmallDisk disk(point, std::to_string(archive + members + kMiB));
    ASSERT_TRUE(disk.Mounted());
    fs::permissions(point, fs::perms::owner_all);
    RecordedWrites().clear();
    SetCurrentPage(2);
    InstallInto(folder);
    EXPECT_EQ(RecordedWrites(), ExpectedWrites(true));
    RecordedWrites().clear();
    SetCurrentPage(2);
    InstallInto(folder);
    EXPECT_EQ(RecordedWrites(), ExpectedWrites(false));
    for (const char* member : kMembers) {
      EXPECT_EQ(ReadFileBytes(folder / member), Unzip(member)) << member;
    }
    test_support::RemoveAll(folder);
  }
  {
    SCOPED_TRACE("room for both and the larger twice, then an installation over the first");
    test_support::SmallDisk disk(point, std::to_string(archive + members + twice + kMiB));
    ASSERT_TRUE(disk.Mounted());
    fs::permissions(point, fs::perms::owner_all);
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      RecordedWrites().clear();
      SetCurrentPage(2);
      InstallInto(folder);
      EXPECT_EQ(RecordedWrites(), ExpectedWrites(true));
      for (const char* member : kMembers) {
        EXPECT_EQ(ReadFileBytes(folder / member), Unzip(member)) << member;
      }
    }
    // A copy ended while writing left files beside their names (its process number is one no
    // process has): they take the room the next installation needs until they are swept, which
    // comes before the room is measured.
    const std::uint64_t left = twice / 2;
    const fs::path leftovers[] = {
        folder / platform::NewFileName(0x7ffffff0, 1),
        home_.ProgramTemporaryFolder() / platform::NewFileName(0x7ffffff0, 2)};
    for (const fs::path& leftover : leftovers) {
      std::ofstream(leftover, std::ios::binary) << std::string(left, 'x');
      ASSERT_EQ(fs::file_size(leftover), left);
    }
    RecordedWrites().clear();
    SetCurrentPage(2);
    InstallInto(folder);
    EXPECT_EQ(RecordedWrites(), ExpectedWrites(true));
    for (const fs::path& leftover : leftovers) EXPECT_FALSE(fs::exists(leftover)) << leftover;
  }
}

#endif

// Users whose folder names GBK can't hold: an Extension A character that Chinese names use (GB18030
// gives it a two-byte code that code page 936 lacks), and a space, a Latin letter GBK lacks and an
// Extension B character (four-byte codes; a surrogate pair in UTF-16). Their application data,
// desktop and temporary files all lie under such a profile.
class EveryUsersFoldersTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    RecordedWrites().clear();
    SetCurrentPage(2);
    VersionText = Text::Literal("1.511");
    home_.KeepTemporaryFilesInTheHome();
  }

  test_support::PrivateHome home_{std::u8string(GetParam().begin(), GetParam().end())};
};

std::string FolderText(int number) {
  Text folder = GetSpecialFolder(number);
  std::string text = folder.OrEmpty();
  ReleaseText(folder);
  return text;
}

std::string WithSeparator(const fs::path& folder) {
  return test_support::GbkPath(folder) + platform::kNativeSeparator;
}

#ifdef _WIN32
// Runs a command line to its end.
void RunToItsEnd(std::wstring command_line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                             nullptr, &startup, &process));
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// A link's target and working directory, as the shell reads them.
std::pair<std::wstring, std::wstring> ResolveShortcut(const fs::path& shortcut) {
  std::pair<std::wstring, std::wstring> fields;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return fields;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      wchar_t target[MAX_PATH] = {};
      wchar_t working_directory[MAX_PATH] = {};
      PIDLIST_ABSOLUTE item = nullptr;
      if (SUCCEEDED(file->Load(shortcut.wstring().c_str(), STGM_READ)) &&
          SUCCEEDED(link->GetIDList(&item)) && SHGetPathFromIDListW(item, target) &&
          SUCCEEDED(link->GetWorkingDirectory(working_directory, MAX_PATH))) {
        fields = {target, working_directory};
      }
      CoTaskMemFree(item);
      file->Release();
    }
    link->Release();
  }
  CoUninitialize();
  return fields;
}

// Whether the stand-in left its note within a while: the launcher and the shell start it and
// return at once.
bool NotedWithin(const fs::path& note, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 100) {
    if (fs::exists(note) && fs::file_size(note) > 0) return true;
    Sleep(100);
  }
  return false;
}
#endif

TEST_P(EveryUsersFoldersTest, InstallsUnderTheProfileAndTheLauncherAndShortcutStartTheProgram) {
  const fs::path folder = home_.DataHome() / "Velomark1.511";
  const fs::path temporary = home_.Home() / "Temp";
  // The system's folders are had, whatever their names.
  EXPECT_EQ(FolderText(kApplicationDataFolder), WithSeparator(home_.DataHome()));
  EXPECT_EQ(FolderText(kDesktopFolder), WithSeparator(home_.Desktop()));
  EXPECT_EQ(FolderText(kTemporaryFolder), WithSeparator(temporary));

  SetInstallFolderText(test_support::GbkPath(folder));
  InstallWorker();

  EXPECT_EQ(RecordedWrites(), ExpectedWrites(true));
  EXPECT_EQ(ReadFileBytes(temporary / "ifisfisjfisfjisajhduosajfiasj.tmp"), PayloadBytes());
  for (const char* member : kMembers) {
    EXPECT_EQ(ReadFileBytes(folder / member), Unzip(member)) << member;
  }
  const fs::path launcher = home_.Desktop() / "VelomarkV1.511.bat";
  const fs::path shortcut = home_.Desktop() / "VelomarkV1.511.lnk";
  ASSERT_TRUE(fs::exists(launcher));
  ASSERT_TRUE(fs::exists(shortcut));
  // The launcher is read in the console's code page: nothing in it may need GB18030.
  const std::string line = ReadFileBytes(launcher);
  EXPECT_TRUE(platform::IsCodePage936Text(line)) << line;
#ifdef _WIN32
  // The installed program replaced by the stand-in, started once by each.
  const fs::path program = folder / "Velomark1.511.exe";
  const fs::path note = folder / "started.txt";
  fs::copy_file(test_support::BuildMachinePath(LAUNCH_STAND_IN_PATH), program,
                fs::copy_options::overwrite_existing);
  RunToItsEnd(L"C:\\windows\\system32\\cmd.exe /d /c \"\"" + launcher.wstring() + L"\"\"");
  EXPECT_TRUE(NotedWithin(note, 15000)) << "the launcher started nothing: " << line;
  fs::remove(note);
  // The shell's own reading of the link (Wine's ShellExecute doesn't open links): the item it
  // points at started in its working directory, as Explorer does on a double click.
  const auto [target, working_directory] = ResolveShortcut(shortcut);
  EXPECT_EQ(fs::path(target), program);
  EXPECT_EQ(fs::path(working_directory), folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command_line = L"\"" + target + L"\"";
  ASSERT_TRUE(CreateProcessW(target.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, working_directory.c_str(), &startup, &process));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_TRUE(NotedWithin(note, 15000)) << "the shortcut started nothing";
#else
  // Linux keeps no short names: the launcher starts the shortcut beside it.
  EXPECT_EQ(line, "start \"\" \"%~dp0VelomarkV1.511.lnk\"");
#endif
}

INSTANTIATE_TEST_SUITE_P(Profiles, EveryUsersFoldersTest,
                         ::testing::Values(reinterpret_cast<const char*>(u8"王䶮"),
                                           reinterpret_cast<const char*>(u8"Jörg 𠀀")),
                         [](const auto& info) {
                           return info.index == 0 ? "ExtensionA" : "LatinAndExtensionB";
                         });

// A desktop that isn't there: the shortcut and the launcher can't be placed, and the installation
// says so; nothing is written beside the program, in the current folder.
TEST_F(InstallWorkerTest, WithoutADesktopTheInstallationFailsAndNothingLandsInTheCurrentFolder) {
  const test_support::TemporaryFolder current;
  const fs::path previous = fs::current_path();
  fs::current_path(current.Path());
  fs::remove(Desktop());
  InstallInto(root_ / "app");
  fs::current_path(previous);

  EXPECT_EQ(RecordedWrites(), ExpectedWrites(false));
  EXPECT_TRUE(fs::is_empty(current.Path()));
  EXPECT_FALSE(fs::exists(Desktop()));
}

}  // namespace
