/*
 * Checks that control properties are written, read back and shown as they should be, including
 * values out of range, writes from a worker thread and writes to a window that is unknown, closed
 * or freed. The tests write through WriteProperty, then read the property again or look at the Qt
 * widget. A worker's write needs the window's thread to process events, so that thread must not
 * block while the worker runs. Cases that end the process run in a child process through
 * EXPECT_EXIT.
 */
#include <QProgressBar>
#include <QPushButton>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/fatal_error.h"
#include "platform/lifecycle.h"
#include "platform/qt/gbk_strings.h"
#include "platform/qt/window_thread.h"
#include "tests/window/window_fixture.h"

namespace {

// Asks the widget and not the property, so the tests see what the bar really shows.
int ProgressShown() {
  return static_cast<QProgressBar*>(Widget(进度条1))->value();
}

TEST_F(WindowTest, ProgressIsClampedIntoTheBarsRange) {
  ShowPage(2);
  // 40000 is more than a signed 16-bit number holds: cut to 16 bits it would be -25536 and show as
  // 0, not 100.
  const std::pair<int, int> cases[] = {{20, 20}, {150, 100}, {-5, 0}, {40000, 100}, {100, 100}};
  for (auto [written, shown] : cases) {
    WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, written);
    EXPECT_EQ(ProgressShown(), shown) << "written " << written;
  }
}

// The bar is drawn in blocks: filled blocks with gaps of the panel's colour up to the position.
TEST_F(WindowTest, TheBarIsDrawnInBlocksUpToThePosition) {
  ShowPage(2);
  // Scans the middle row without the two columns at each end. A gap is counted only at its first
  // column, where the one before was filled, so the empty rest of the bar adds one at most:
  // filled, filled, empty, empty, filled, empty gives 3 filled and 2 gaps.
  const auto filled_columns = [] {
    const QImage bar = Widget(进度条1)->grab().toImage();
    int filled = 0;
    int gaps = 0;
    const int y = bar.height() / 2;
    for (int x = 2; x < bar.width() - 2; ++x) {
      const bool block = bar.pixelColor(x, y) != QColor(240, 240, 240);
      filled += block;
      // The test for x > 2 keeps the look back at x - 1 inside the scanned columns.
      gaps += !block && x > 2 && bar.pixelColor(x - 1, y) != QColor(240, 240, 240);
    }
    return std::pair(filled, gaps);
  };
  WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, 0);
  EXPECT_EQ(filled_columns().first, 0);
  WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, 40);
  const auto [forty, gaps] = filled_columns();
  EXPECT_GT(gaps, 3);  // separate blocks, not one smooth bar
  WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, 100);
  const int full = filled_columns().first;
  // No exact number of columns is asked for, as blocks may fill in steps: with 200 columns at
  // position 100, position 40 must fill fewer than 100.
  EXPECT_GT(full, 2 * forty);
  EXPECT_LT(forty, full / 2 + full / 10);
}

TEST_F(WindowTest, EmptyTextReadsAsNullAndNullWritesEmpty) {
  EXPECT_TRUE(ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText).IsNull());
  const std::string folder = Gbk("D:\\安装\\Velomark1.511");
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText, folder.c_str());
  Text read = ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText);
  EXPECT_EQ(std::string(read.Get()), folder);
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText, Text());
  EXPECT_TRUE(ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText).IsNull());
}

// The dialog's proposed name is kept to its 259-byte buffer by whole characters: a name longer
// than that loses the characters that don't fit, never half of one.
TEST_F(WindowTest, TheDialogsNameIsCutToWholeCharacters) {
  const std::string han = "\xD6\xD0";           // 中, two bytes
  // In the last case this code would take bytes 258 to 261, so all four bytes go. Cutting by pairs
  // would wrongly keep its first two, which just fit into 259.
  const std::string four = "\x95\x32\x82\x36";  // U+20000, GB18030's four bytes
  const struct {
    const char* what;
    std::string written;
    std::string kept;
  } cases[] = {
      {"short", "Velomark1.511", "Velomark1.511"},
      {"259 bytes", std::string(259, 'a'), std::string(259, 'a')},
      {"ASCII over", std::string(300, 'a'), std::string(259, 'a')},
      {"a double-byte character across the limit", "a" + std::string(258, 'b') + han,
       "a" + std::string(258, 'b')},
      {"double-byte characters",
       [&] {
         std::string text;
         for (int i = 0; i < 140; ++i) text += han;
         return text;
       }(),
       [&] {
         // 129 characters take 258 bytes and a 130th would end at byte 260, so one byte of the
         // limit stays unused.
         std::string text;
         for (int i = 0; i < 129; ++i) text += han;
         return text;
       }()},
      {"a four-byte code across the limit", std::string(257, 'c') + four, std::string(257, 'c')},
  };
  for (const auto& c : cases) {
    WriteProperty(SetupWindow, 通用对话框1, platform::kDialogFileName, c.written.c_str());
    Text kept = ReadProperty<Text>(SetupWindow, 通用对话框1, platform::kDialogFileName);
    EXPECT_EQ(std::string(kept.OrEmpty()), c.kept) << c.what;
    ReleaseText(kept);
  }
}

TEST_F(WindowTest, CaptionChangesAtOnceAndTheButtonKeepsItsPlace) {
  WriteProperty(SetupWindow, 按钮2, platform::kButtonCaption, Gbk("完成").c_str());
  EXPECT_EQ(static_cast<QPushButton*>(Widget(按钮2))->text(), QString::fromUtf8("完成"));
  EXPECT_EQ(Widget(按钮2)->geometry(), QRect(424, 216, 56, 24));
}

TEST_F(WindowTest, AWriteFromAnotherThreadReturnsOnlyAfterTheWindowShowsIt) {
  ShowPage(2);
  // Set by the signal on the window's thread and read by the worker, hence atomic.
  std::atomic<int> shown{0};
  QObject::connect(static_cast<QProgressBar*>(Widget(进度条1)), &QProgressBar::valueChanged,
                   [&shown](int value) { shown.store(value); });
  std::atomic<bool> in_order{true};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // The bar starts at 0 and each value differs from the one before, so every write raises
    // valueChanged.
    for (int value = 1; value <= 100; ++value) {
      WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, value);
      // The signal must have run by the time the write returns; a write that was only queued could
      // leave an earlier value here.
      if (shown.load() != value) in_order.store(false);
    }
    WriteProperty(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage, 3);
    if (ReadProperty<int>(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage) != 3) {
      in_order.store(false);
    }
    // Set last, because the window's thread stops processing events once it sees this, and a write
    // or read after it could wait without end.
    done.store(true);
  });
  while (!done.load()) QApplication::processEvents(QEventLoop::AllEvents, 10);
  // Joining is possible only now: before the loop above has ended, the worker could be waiting for
  // this thread to handle its write.
  worker.join();
  EXPECT_TRUE(in_order.load());
  EXPECT_EQ(ProgressShown(), 100);
  EXPECT_TRUE(Widget(标签8)->isVisible());
}

// EXPECT_EXIT matches its pattern against the child's standard error, so the report has to go
// there. The message arrives as GBK and is printed as UTF-8.
void ReportOnStandardError(const std::string& message) {
  std::fprintf(stderr, "fatal: %s\n", platform::qt::FromGbk(message).toUtf8().constData());
}

using WindowDeathTest = WindowTest;

TEST_F(WindowDeathTest, AnUnknownWindowIsAFatalErrorThatNamesIt) {
  // The reporter is set inside the block, so it is replaced only in the child process and the
  // other tests keep theirs. The pattern wants the window's number first, then the control's.
  EXPECT_EXIT(
      {
        platform::SetFatalErrorReporter(ReportOnStandardError);
        WriteProperty(0x52010002, 编辑框1, platform::kEditBoxText, "x");
      },
      ::testing::ExitedWithCode(255), "0x52010002.*0x16010010");
}

TEST_F(WindowDeathTest, AnOwnPropertyOfADestroyedWindowIsAFatalError) {
  Window().window->close();
  // The common properties only read or record their stored values.
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 1);
  EXPECT_EQ(ReadProperty<int>(SetupWindow, 按钮2, platform::kPropertyDisabled), 1);
  // The position is the bar's own property, so unlike the disabled flag above it can't be written
  // once the window is closed. The window is still known, so the report gives its name, not just a
  // number.
  EXPECT_EXIT(
      {
        platform::SetFatalErrorReporter(ReportOnStandardError);
        WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, 20);
      },
      ::testing::ExitedWithCode(255), "SetupWindow.*0x1601001E");
}

// A write from another thread that arrives once the window has been closed and freed waits for
// the end of the process: it neither returns nor touches the freed window, and the process ends
// with the code of its ordinary end.
TEST_F(WindowDeathTest, AWriteAfterTheWindowClosedWaitsForTheEndOfTheProcess) {
  // The worker is detached because joining a write that must not return would hang. The main
  // thread yields until a thread is counted as waiting and only then looks at the flag, so the
  // check can't run before the write has got that far. Exit code 3 tells a write that returned
  // from the ordinary end, 0.
  EXPECT_EXIT(
      {
        Window().window->close();
        platform::qt::ReleaseWindow();
        std::atomic<bool> returned{false};
        std::thread late_worker([&returned] {
          WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, 70);
          // Reached only if the write returns, which is what this test rules out.
          returned.store(true);
        });
        late_worker.detach();
        while (platform::qt::ThreadsWaitingForTheEnd() == 0) std::this_thread::yield();
        if (returned.load()) std::_Exit(3);
        platform::ExitProgram(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
