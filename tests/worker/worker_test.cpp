#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/globals.h"
#include "app/setup_window.h"
#include "common/byte_block.h"
#include "app/install_worker.h"
#include "install/payload.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "tests/support/private_home.h"
#include "tests/support/small_disk.h"
#include "tests/support/unzip.h"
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
  return test_support::Unzip(PAYLOAD_ARCHIVE_PATH, member);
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

  fs::path Desktop() const { return home_.Desktop(); }
  fs::path TemporaryArchive() const {
    return home_.Runtime() / "ifisfisjfisfjisajhduosajfiasj.tmp";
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
  const fs::path folder = root_ / "安装 目录" / "Velomark1.511";
  InstallInto(folder.string());

  EXPECT_EQ(RecordedWrites(), ExpectedWrites(true));
  EXPECT_EQ(ReadFileBytes(TemporaryArchive()), PayloadBytes());
  for (const char* member : kMembers) {
    EXPECT_EQ(ReadFileBytes(folder / member), Unzip(member)) << member;
  }
  EXPECT_TRUE(fs::exists(Desktop() / "VelomarkV1.511.lnk"));
  EXPECT_EQ(ReadFileBytes(Desktop() / "VelomarkV1.511.bat"),
            Gbk("start \"\" \"" + folder.string() + "\\Velomark1.511.exe\""));
}

// The temporary archive is written to the runtime folder, which is private to the user; without
// one, to a private folder of the user's cache.
TEST_F(InstallWorkerTest, TheTemporaryArchiveGoesToAPrivateFolder) {
  home_.Set("XDG_RUNTIME_DIR", nullptr);
  InstallInto((root_ / "app").string());
  EXPECT_EQ(RecordedWrites(), ExpectedWrites(true));
  const fs::path folder = home_.Home() / ".cache" / "velomark-setup";
  EXPECT_EQ(ReadFileBytes(folder / "ifisfisjfisfjisajhduosajfiasj.tmp"), PayloadBytes());
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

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
       folder.string()},
      {"an empty folder text", [] {}, ""},
      {"a folder in the temporary archive's place",
       [&] { fs::create_directory(TemporaryArchive()); }, folder.string()},
      {"the temporary archive held by another copy",
       [&] {
         held = std::make_unique<platform::File>(
             platform::CreateAlways(TemporaryArchive().c_str(), platform::kAttributeNormal));
         ASSERT_TRUE(held->IsOpen());
       },
       folder.string()},
      {"an older read-only archive, complete and installable",
       [&] {
         test_support::WriteFileBytes(TemporaryArchive(), PayloadBytes());
         fs::permissions(TemporaryArchive(), fs::perms::owner_read);
       },
       folder.string()},
      {"a runtime folder that is someone else's",
       [&] { ASSERT_EQ(chown(home_.Runtime().c_str(), 65534, 65534), 0); }, folder.string()},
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
    fs::remove_all(folder);
    fs::remove_all(home_.Runtime());
    fs::create_directory(home_.Runtime());
    fs::permissions(home_.Runtime(), fs::perms::owner_all);
  }
}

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

    InstallInto(folder.string());
    ExpectFailedAndNothingInstalled(folder);
    EXPECT_TRUE(fs::is_empty(point));
    EXPECT_TRUE(fs::is_empty(home_.Runtime()));
    EXPECT_FALSE(fs::exists(folder));
  }
}

}  // namespace
