#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/globals.h"
#include "app/install_worker.h"
#include "app/setup_window.h"
#include "common/byte_block.h"
#include "install/payload.h"
#include "platform/files.h"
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
std::string Unzip(const std::string& member) {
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
      {"the temporary archive held by another copy",
       [&] {
         held = std::make_unique<platform::File>(platform::CreateAlways(
             test_support::GbkPath(TemporaryArchive()).c_str(), platform::kAttributeNormal));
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
  for (const char* member : kMembers) members += Unzip(member).size();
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
  {
    SCOPED_TRACE("room for both, then an installation over the first");
    test_support::SmallDisk disk(point, std::to_string(archive + members + kMiB));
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
  }
}

#endif

}  // namespace
