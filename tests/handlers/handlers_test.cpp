// The click handlers with the real window, the real worker and the real payload, in process.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/globals.h"
#include "app/setup_window.h"
#include "platform/qt/loaded_window.h"
#include "platform/qt/window_layer.h"
#include "platform/text_codec.h"
#include "tests/support/private_home.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const Text& gbk) {
  return platform::GbkToUtf8(gbk.OrEmpty()).value();
}
QWidget* Widget(ControlId id) {
  return platform::qt::CurrentWindow()->Widget(id);
}
int Page() {
  return ReadProperty<int>(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage);
}
std::string EditText() {
  return Utf8(ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText));
}

void PressEnter(ControlId focus) {
  Widget(focus)->setFocus();
  QTest::keyClick(Widget(focus), Qt::Key_Return);
}

// Runs the window's messages until the finished page shows, as the message loop would.
bool WaitForThePage(int page) {
  QElapsedTimer timer;
  timer.start();
  while (Page() != page && timer.elapsed() < 20000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return Page() == page;
}

class HandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::LoadStartupWindow(SetupWindowDescription());
    QApplication::processEvents();
  }
  void TearDown() override {
    platform::qt::ReleaseWindow();
    ReleaseGlobals();
  }
  fs::path DefaultFolder() const { return home_.DataHome() / "Velomark1.511"; }

  test_support::PrivateHome home_;
  const fs::path root_ = home_.Root();
};

TEST_F(HandlersTest, NextShowsTheDefaultFolderAndCreatesItAtOnce) {
  PressEnter(按钮2);  // Enter means Next wherever the focus is
  EXPECT_EQ(Page(), 1);
  EXPECT_STREQ(VersionText.Get(), "1.511");
  EXPECT_EQ(EditText(), DefaultFolder().string());
  EXPECT_TRUE(fs::is_directory(DefaultFolder()));
  EXPECT_TRUE(fs::is_empty(DefaultFolder()));
  EXPECT_STREQ(InstallDir.Get(), platform::Utf8ToGbk(DefaultFolder().string())->c_str());
}

// Without an application-data folder that can be named (bytes that aren't UTF-8), Next makes no
// folder anywhere, in the current folder least of all, and leaves the edit box empty.
TEST_F(HandlersTest, WithoutAnApplicationDataFolderNextMakesNoFolder) {
  const std::string unnamed = (root_ / "data-").string() + "\xFF";
  home_.Set("XDG_DATA_HOME", unnamed.c_str());
  const test_support::TemporaryFolder current;
  const fs::path previous = fs::current_path();
  fs::current_path(current.Path());
  PressEnter(按钮1);
  fs::current_path(previous);

  EXPECT_EQ(Page(), 1);
  EXPECT_EQ(EditText(), "");
  EXPECT_TRUE(InstallDir.IsNull());
  EXPECT_TRUE(fs::is_empty(current.Path()));
  EXPECT_FALSE(fs::exists(unnamed));
}

// Runs the window's messages for a while, as the message loop would.
void RunMessagesFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST_F(HandlersTest, InstallRunsTheWorkerToTheFinishedPageAndOnlyOnce) {
  PressEnter(按钮1);
  PressEnter(编辑框1);   // Enter while typing means Install
  EXPECT_EQ(Page(), 2);  // before the worker's first step
  PressEnter(编辑框1);   // a second Enter, while the first installation runs
  ASSERT_TRUE(WaitForThePage(3));
  auto* finish = static_cast<QPushButton*>(Widget(按钮2));
  EXPECT_EQ(finish->text(), QString::fromUtf8("完成"));
  EXPECT_TRUE(finish->isEnabled());
  EXPECT_EQ(static_cast<QProgressBar*>(Widget(进度条1))->value(), 100);
  EXPECT_EQ(Utf8(ReadProperty<Text>(SetupWindow, 标签8, platform::kLabelCaption)), "您已成功安装");
  for (const char* member : {"1.ec", "wke.dll", "Velomark1.511.exe"}) {
    EXPECT_TRUE(fs::is_regular_file(DefaultFolder() / member)) << member;
  }
  EXPECT_TRUE(fs::exists(home_.Desktop() / "VelomarkV1.511.lnk"));

  // A second worker would write everything again: take it all away, press Enter wherever it
  // could reach a default button, and give a worker time enough to install several times over.
  fs::remove_all(DefaultFolder());
  fs::remove_all(home_.Desktop());
  fs::create_directory(home_.Desktop());
  for (ControlId focus : {按钮2, 编辑框1, 按钮3}) PressEnter(focus);
  RunMessagesFor(1000);
  EXPECT_EQ(Page(), 3);
  EXPECT_FALSE(fs::exists(DefaultFolder()));
  EXPECT_TRUE(fs::is_empty(home_.Desktop()));
}

TEST_F(HandlersTest, AFailedInstallationSaysSoAndLeavesNoDesktopFiles) {
  PressEnter(按钮1);
  const fs::path in_the_way = root_ / "a file";
  std::ofstream(in_the_way) << "not a folder";
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText, in_the_way.c_str());
  PressEnter(编辑框1);
  ASSERT_TRUE(WaitForThePage(3));
  EXPECT_EQ(Utf8(ReadProperty<Text>(SetupWindow, 标签8, platform::kLabelCaption)), "安装失败");
  EXPECT_TRUE(static_cast<QPushButton*>(Widget(按钮2))->isEnabled());
  EXPECT_FALSE(fs::exists(home_.Desktop() / "VelomarkV1.511.lnk"));
  EXPECT_FALSE(fs::exists(home_.Desktop() / "VelomarkV1.511.bat"));
}

// Closes the browse dialog once it shows: with OK on `name` in `folder`, or with Cancel when no
// name is given. What it returns turns true once the dialog was answered: a click that opened
// no dialog leaves it false, and the checks after it would hold for nothing.
std::shared_ptr<bool> AnswerTheDialog(const fs::path& folder = {}, const QString& name = {}) {
  auto answered = std::make_shared<bool>(false);
  QTimer::singleShot(100, [folder, name, answered] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selectedFiles().value(0).section('/', -1), QStringLiteral("Velomark1.511"));
    if (name.isEmpty()) {
      dialog->reject();
    } else {
      dialog->setDirectory(QString::fromStdString(folder.string()));
      auto* typed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(typed, nullptr);
      typed->setText(name);  // as the user types it
      QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    }
    *answered = true;
  });
  return answered;
}

TEST_F(HandlersTest, BrowseOkCreatesAndShowsTheChosenFolderCancelChangesNothing) {
  PressEnter(按钮1);
  const fs::path apps = root_ / "Apps";
  fs::create_directories(apps);
  const auto chosen = AnswerTheDialog(apps, QStringLiteral("Tools"));
  QTest::mouseClick(Widget(按钮4), Qt::LeftButton);
  ASSERT_TRUE(*chosen) << "Browse opened no dialog";
  EXPECT_TRUE(fs::is_directory(apps / "Tools"));
  EXPECT_EQ(EditText(), (apps / "Tools").string());

  // The second dialog proposes "Velomark1.511" again; Cancel.
  const auto cancelled = AnswerTheDialog();
  QTest::mouseClick(Widget(按钮4), Qt::LeftButton);
  ASSERT_TRUE(*cancelled) << "the second Browse opened no dialog";
  EXPECT_EQ(EditText(), (apps / "Tools").string());
  EXPECT_FALSE(fs::exists(fs::current_path() / "Velomark1.511"));
  EXPECT_FALSE(fs::exists(apps / "Velomark1.511"));
}

}  // namespace
