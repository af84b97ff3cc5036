#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/globals.h"
#include "app/setup_window.h"
#include "common/byte_block.h"
#include "install/install_worker.h"
#include "install/payload.h"
#include "platform/text_codec.h"
#include "tests/support/private_home.h"
#include "tests/worker/recording_window.h"

namespace {

namespace fs = std::filesystem;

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

  fs::path Desktop() const { return home_.Desktop(); }
  fs::path TemporaryArchive() const {
    return home_.Temporary() / ("velomark-setup-" + std::to_string(getuid())) /
           "ifisfisjfisfjisajhduosajfiasj.tmp";
  }

  test_support::PrivateHome home_;
  const fs::path root_ = home_.Root();
};

TEST_F(InstallWorkerTest, InstallsAndShowsEachStepInOrder) {
  const fs::path folder = root_ / "安装 目录" / "Velomark1.511";
  SetInstallFolderText(platform::Utf8ToGbk(folder.string()).value());
  InstallWorker();

  EXPECT_EQ(RecordedWrites(), ExpectedWrites(true));
  const ByteBlockView payload(PayloadBlock);
  const std::string archive = test_support::ReadFileBytes(TemporaryArchive());
  ASSERT_EQ(archive.size(), payload.Length());
  EXPECT_EQ(std::memcmp(archive.data(), payload.Bytes().data(), archive.size()), 0);
  for (const char* member : {"1.ec", "wke.dll", "Velomark1.511.exe"}) {
    EXPECT_TRUE(fs::is_regular_file(folder / member)) << member;
  }
  EXPECT_TRUE(fs::exists(Desktop() / "VelomarkV1.511.lnk"));
  const std::string launcher = test_support::ReadFileBytes(Desktop() / "VelomarkV1.511.bat");
  EXPECT_NE(launcher.find("Velomark1.511.exe"), std::string::npos);
}

TEST_F(InstallWorkerTest, AFailedExtractionIsReportedAndLeavesNoDesktopFiles) {
  const fs::path not_a_folder = root_ / "a file";
  std::ofstream(not_a_folder) << "in the way";
  SetInstallFolderText(not_a_folder.string());
  InstallWorker();

  EXPECT_EQ(RecordedWrites(), ExpectedWrites(false));
  EXPECT_FALSE(fs::exists(Desktop() / "VelomarkV1.511.lnk"));
  EXPECT_FALSE(fs::exists(Desktop() / "VelomarkV1.511.bat"));
}

TEST_F(InstallWorkerTest, AnEmptyFolderInstallsNothingAndSaysSo) {
  SetInstallFolderText("");
  InstallWorker();
  EXPECT_EQ(RecordedWrites(), ExpectedWrites(false));
  EXPECT_TRUE(fs::is_empty(Desktop()));
}

}  // namespace
