// The Windows window layer in process: the real window description with recording handlers,
// driven through the same message path as the program's loop.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "app/setup_window.h"
#include "platform/fatal_error.h"
#include "platform/lifecycle.h"
#include "platform/process_internal.h"
#include "platform/text_codec.h"
#include "platform/win32/loaded_window.h"
#include "platform/win32/window_layer.h"
#include "platform/win32/window_thread.h"
#include "tests/window/recording_handlers.h"

namespace {

using platform::win32::CurrentWindow;

std::string Gbk(const char* utf8) {
  return platform::Utf8ToGbk(utf8).value();
}

HWND Live(ControlId id) {
  platform::win32::LoadedWindow& window = *CurrentWindow();
  return window.controls[window.state.IndexOf(*window.state.Find(id))];
}

int Page() {
  return ReadProperty<int>(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage);
}
void ShowPage(int page) {
  WriteProperty(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage, page);
}

// The names (UTF-8) of the controls whose windows are visible.
std::set<std::string> Shown() {
  std::set<std::string> shown;
  platform::win32::LoadedWindow& window = *CurrentWindow();
  for (const auto& control : window.state.controls) {
    HWND live = window.controls[window.state.IndexOf(control)];
    if (live != nullptr && IsWindowVisible(live)) {
      shown.insert(platform::GbkToUtf8(control.description->name).value());
    }
  }
  return shown;
}

// A key pressed with the focus on `focus`, as the keyboard would queue it.
void Press(ControlId focus, WPARAM key) {
  SetFocus(Live(focus));
  PostMessageW(Live(focus), WM_KEYDOWN, key, 0);
  PostMessageW(Live(focus), WM_KEYUP, key, 0);
  platform::win32::ProcessPendingMessages();
}

class Win32WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HandlerCalls().clear();
    platform::LoadStartupWindow(SetupWindowDescription());
    platform::win32::ProcessPendingMessages();
  }
  void TearDown() override {
    platform::win32::ReleaseWindow();
    platform::win32::ProcessPendingMessages();
  }
};

TEST_F(Win32WindowTest, OpensCentredWithThePagesControlsOnly) {
  RECT outer;
  GetWindowRect(CurrentWindow()->window, &outer);
  EXPECT_EQ(outer.right - outer.left, 507);
  EXPECT_EQ(outer.bottom - outer.top, 318);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 507) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - 318) / 2);
  wchar_t caption[64]{};
  GetWindowTextW(CurrentWindow()->window, caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Velomark V1.511 Setup");
  EXPECT_EQ(HandlerCalls()["OnWindowCreated"], 1);

  const std::set<std::string> window_level = {"按钮2", "图片框1", "选择夹1"};
  struct PageCase {
    int page;
    std::set<std::string> controls;
  };
  const PageCase pages[] = {
      {0, {"标签1", "标签2", "标签3", "标签4", "按钮1"}},
      {1, {"标签5", "编辑框1", "按钮4", "标签6", "按钮3"}},
      {2, {"标签7", "进度条1"}},
      {3, {"标签8", "标签9"}},
      {9, {}},  // clamped to the last page, which is empty
      {-1, {"标签1", "标签2", "标签3", "标签4", "按钮1"}},
  };
  for (const PageCase& c : pages) {
    SCOPED_TRACE(c.page);
    ShowPage(c.page);
    std::set<std::string> expected = window_level;
    expected.insert(c.controls.begin(), c.controls.end());
    EXPECT_EQ(Shown(), expected);
  }
  EXPECT_EQ(Page(), 0);
}

TEST_F(Win32WindowTest, EnterPressesTheDefaultButtonOfThePageShownWhereverTheFocusIs) {
  Press(按钮2, VK_RETURN);
  EXPECT_EQ(HandlerCalls()["OnNextClicked"], 1);
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 0);

  ShowPage(1);
  Press(编辑框1, VK_RETURN);
  Press(按钮4, VK_RETURN);
  EXPECT_EQ(HandlerCalls()["OnInstallClicked"], 2);
  EXPECT_EQ(HandlerCalls()["OnBrowseClicked"], 0);

  WriteProperty(SetupWindow, 按钮3, platform::kPropertyDisabled, 1);
  Press(编辑框1, VK_RETURN);
  EXPECT_EQ(HandlerCalls()["OnInstallClicked"], 2);  // a disabled default button isn't pressed

  for (int page : {2, 3}) {
    ShowPage(page);
    Press(按钮2, VK_RETURN);
  }
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 0);
}

TEST_F(Win32WindowTest, ADisabledButtonIgnoresClicks) {
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 1);
  EXPECT_FALSE(IsWindowEnabled(Live(按钮2)));
  SendMessageW(Live(按钮2), BM_CLICK, 0, 0);
  platform::win32::ProcessPendingMessages();
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 0);
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 0);
  SendMessageW(Live(按钮2), BM_CLICK, 0, 0);
  platform::win32::ProcessPendingMessages();
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 1);
}

TEST_F(Win32WindowTest, TabVisitsThePageTopToBottomThenTheWindowsOwnButton) {
  ShowPage(1);
  SetFocus(Live(编辑框1));
  const ControlId expected[] = {按钮4, 按钮3, 按钮2, 编辑框1};
  for (ControlId next : expected) {
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    platform::win32::ProcessPendingMessages();
    EXPECT_EQ(GetFocus(), Live(next));
  }
}

TEST_F(Win32WindowTest, EscapeClosesTheWindowOnEveryPage) {
  ShowPage(2);
  Press(按钮2, VK_ESCAPE);
  EXPECT_TRUE(CurrentWindow()->state.destroyed);
  EXPECT_FALSE(IsWindow(CurrentWindow()->window));
}

// While the installation runs, Cancel is disabled; had it the focus, nothing has it then, and the
// system gives the window its keys as system keys. Esc must still close; Alt+Esc is not Esc.
TEST_F(Win32WindowTest, EscapeClosesWhenTheFocusedButtonWasDisabled) {
  ShowPage(2);
  SetFocus(Live(按钮2));
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 1);
  ASSERT_EQ(GetFocus(), nullptr);
  constexpr LPARAM kAltDown = LPARAM{1} << 29;
  PostMessageW(CurrentWindow()->window, WM_SYSKEYDOWN, VK_ESCAPE, kAltDown);
  platform::win32::ProcessPendingMessages();
  EXPECT_FALSE(CurrentWindow()->state.destroyed);
  PostMessageW(CurrentWindow()->window, WM_SYSKEYDOWN, VK_ESCAPE, 0);
  platform::win32::ProcessPendingMessages();
  EXPECT_TRUE(CurrentWindow()->state.destroyed);
}

TEST_F(Win32WindowTest, TextsAndPositionsReadBackAsWritten) {
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText, Gbk("D:\\安装 目录").c_str());
  EXPECT_EQ(ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText).Get(),
            Gbk("D:\\安装 目录"));
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText, Text());
  EXPECT_TRUE(ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText).IsNull());
  WriteProperty(SetupWindow, 按钮2, platform::kButtonCaption, Gbk("完成").c_str());
  wchar_t caption[16]{};
  GetWindowTextW(Live(按钮2), caption, 16);
  EXPECT_EQ(std::wstring(caption), L"\u5B8C\u6210");
  for (const auto& [written, shown] : {std::pair{150, 100}, {-5, 0}, {20, 20}}) {
    WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, written);
    EXPECT_EQ(SendMessageW(Live(进度条1), PBM_GETPOS, 0, 0), shown) << written;
  }
}

TEST_F(Win32WindowTest, WritesFromAnotherThreadAreShownInOrderBeforeTheyReturn) {
  ShowPage(2);
  std::atomic<bool> in_order{true};
  std::atomic<bool> done{false};
  HWND bar = Live(进度条1);
  std::thread worker([&] {
    for (int value = 1; value <= 100; ++value) {
      WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, value);
      if (SendMessageW(bar, PBM_GETPOS, 0, 0) != value) in_order.store(false);
    }
    WriteProperty(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage, 3);
    if (ReadProperty<int>(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage) != 3) {
      in_order.store(false);
    }
    done.store(true);
  });
  // The window thread goes on with its messages meanwhile, as the loop does.
  while (!done.load()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    platform::win32::ProcessPendingMessages();
  }
  worker.join();
  EXPECT_TRUE(in_order.load());
  EXPECT_TRUE(IsWindowVisible(Live(标签8)));
}

// A fatal error on the worker's thread: its message box belongs to the wizard, which is disabled
// until the box is closed, so that the wizard can't be used or closed behind the report.
TEST_F(Win32WindowTest, AFatalErrorsBoxFromAnotherThreadIsOwnedByTheWizard) {
  HWND wizard = CurrentWindow()->window;
  std::atomic<bool> reported{false};
  std::thread worker([&reported] {
    platform::ReportFatalErrorByDefault(Gbk("测试：无法继续"));
    reported.store(true);
  });
  HWND box = nullptr;
  for (int i = 0; i < 500 && box == nullptr; ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    platform::win32::ProcessPendingMessages();
    box = FindWindowW(L"#32770", L"Velomark Setup");
  }
  ASSERT_NE(box, nullptr) << "no message box";
  EXPECT_EQ(GetWindow(box, GW_OWNER), wizard);
  EXPECT_FALSE(IsWindowEnabled(wizard));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  while (!reported.load()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    platform::win32::ProcessPendingMessages();
  }
  worker.join();
  EXPECT_TRUE(IsWindowEnabled(wizard));
}

// The report on one line, which the death tests' expressions read across.
void ReportOnStandardError(const std::string& message) {
  std::string line = platform::GbkToUtf8(message).value_or("?");
  for (char& c : line) c = c == '\n' ? ' ' : c;
  std::fprintf(stderr, "fatal: %s\n", line.c_str());
}

using Win32WindowDeathTest = Win32WindowTest;

TEST_F(Win32WindowDeathTest, AnUnknownWindowOrAnOwnPropertyOfADestroyedWindowIsFatal) {
  EXPECT_EXIT(
      {
        platform::SetFatalErrorReporter(ReportOnStandardError);
        WriteProperty(0x52010002, 编辑框1, platform::kEditBoxText, "x");
      },
      ::testing::ExitedWithCode(-1), "0x52010002.*0x16010010");
  DestroyWindow(CurrentWindow()->window);
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 1);  // stored values only
  EXPECT_EQ(ReadProperty<int>(SetupWindow, 按钮2, platform::kPropertyDisabled), 1);
  EXPECT_EXIT(
      {
        platform::SetFatalErrorReporter(ReportOnStandardError);
        WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, 20);
      },
      ::testing::ExitedWithCode(-1), "SetupWindow.*0x1601001E");
}

// Closes while another thread writes, as when the user closes the wizard during an installation:
// the writer never reaches the freed window; its next write waits for the end of the process. In
// rounds, so that closes meet writes at every stage of their hand-over.
TEST_F(Win32WindowDeathTest, ClosesDuringAStreamOfWritesLeaveTheWriterWaitingForTheEnd) {
  EXPECT_EXIT(
      {
        constexpr int kRounds = 20;
        for (int round = 0; round < kRounds; ++round) {
          if (round > 0) platform::LoadStartupWindow(SetupWindowDescription());
          std::atomic<int> written{0};
          std::thread writer([&written] {
            for (int value = 0;; value = (value + 1) % 101) {
              WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, value);
              written.fetch_add(1);
            }
          });
          writer.detach();
          while (written.load() < 10 * (round + 1)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
            platform::win32::ProcessPendingMessages();
          }
          DestroyWindow(CurrentWindow()->window);  // the close box
          platform::win32::ReleaseWindow();        // the shutdown frees the window object
          while (platform::win32::ThreadsWaitingForTheEnd() <= round) Sleep(1);
          const int after = written.load();
          Sleep(20);
          if (written.load() != after) std::_Exit(3);  // a write returned after the close
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  platform::win32::PrepareWindowLayer();
  platform::StartUp();
  return RUN_ALL_TESTS();
}
