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
#include <utility>
#include <vector>

#include "app/setup_window.h"
#include "common/byte_block.h"
#include "platform/fatal_error.h"
#include "platform/lifecycle.h"
#include "platform/process_internal.h"
#include "platform/text_codec.h"
#include "platform/win32/loaded_window.h"
#include "platform/win32/window_layer.h"
#include "platform/win32/window_parts.h"
#include "platform/win32/window_thread.h"
#include "resources/artwork.h"
#include "tests/support/picture_samples.h"
#include "tests/win32_gui/text_fit.h"
#include "tests/win32_window/win32_window_fixture.h"
#include "tests/window/recording_handlers.h"

namespace {

using platform::win32::CurrentWindow;
using win32_window_test::Gbk;
using win32_window_test::Live;
using win32_window_test::ShowPage;
using win32_window_test::Win32WindowTest;

int Page() {
  return ReadProperty<int>(SetupWindow, 选择夹1, platform::kTabPanelCurrentPage);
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

TEST_F(Win32WindowTest, OpensCentredWithThePagesControlsOnly) {
  RECT outer;
  GetWindowRect(CurrentWindow()->window, &outer);
  RECT client;
  GetClientRect(CurrentWindow()->window, &client);
  EXPECT_EQ(client.right, 501);
  EXPECT_EQ(client.bottom, 290);
  RECT expected = client;  // the frame Wine draws at 96 dpi around it
  AdjustWindowRectEx(&expected, GetWindowLongW(CurrentWindow()->window, GWL_STYLE), FALSE,
                     GetWindowLongW(CurrentWindow()->window, GWL_EXSTYLE));
  const int width = expected.right - expected.left;
  const int height = expected.bottom - expected.top;
  EXPECT_EQ(outer.right - outer.left, width);
  EXPECT_EQ(outer.bottom - outer.top, height);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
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

// Esc closes the window from every page, with the focus where a user would have it there.
struct EscapeCase {
  int page;
  ControlId focus;
};
class Win32EscapeTest : public Win32WindowTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(Win32EscapeTest, EscapeClosesTheWindow) {
  ShowPage(GetParam().page);
  Press(GetParam().focus, VK_ESCAPE);
  EXPECT_TRUE(CurrentWindow()->state.destroyed);
  EXPECT_FALSE(IsWindow(CurrentWindow()->window));
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 0);
}

INSTANTIATE_TEST_SUITE_P(EveryPage, Win32EscapeTest,
                         ::testing::Values(EscapeCase{0, 按钮1}, EscapeCase{1, 编辑框1},
                                           EscapeCase{2, 按钮2}, EscapeCase{3, 按钮2}),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) {
                           return "Page" + std::to_string(info.param.page);
                         });

// While the installation runs, Cancel is disabled; had it the focus, the progress bar takes it,
// and Esc pressed there closes as anywhere, Enter presses nothing (the page has no default
// button). Were nothing focused, the system would give the window its keys as system keys: Esc
// must close then too, and Alt+Esc is not Esc.
TEST_F(Win32WindowTest, EscapeClosesWhenTheFocusedButtonWasDisabled) {
  ShowPage(2);
  SetFocus(Live(按钮2));
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 1);
  ASSERT_EQ(GetFocus(), Live(进度条1));
  Press(进度条1, VK_RETURN);
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 0);
  EXPECT_FALSE(CurrentWindow()->state.destroyed);
  Press(进度条1, VK_ESCAPE);
  EXPECT_TRUE(CurrentWindow()->state.destroyed);
}

TEST_F(Win32WindowTest, EscapeClosesWithNothingFocused) {
  ShowPage(2);
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 1);
  SetFocus(nullptr);
  constexpr LPARAM kAltDown = LPARAM{1} << 29;
  PostMessageW(CurrentWindow()->window, WM_SYSKEYDOWN, VK_ESCAPE, kAltDown);
  platform::win32::ProcessPendingMessages();
  EXPECT_FALSE(CurrentWindow()->state.destroyed);
  PostMessageW(CurrentWindow()->window, WM_SYSKEYDOWN, VK_ESCAPE, 0);
  platform::win32::ProcessPendingMessages();
  EXPECT_TRUE(CurrentWindow()->state.destroyed);
}

TEST_F(Win32WindowTest, TextsAndPositionsReadBackAsWritten) {
  ShowPage(1);
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText, Gbk("D:\\安装 目录").c_str());
  EXPECT_EQ(ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText).Get(),
            Gbk("D:\\安装 目录"));
  SetWindowTextW(Live(编辑框1), L"E:\\\u76EE\u5F55");  // typed by the user
  EXPECT_EQ(ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText).Get(),
            Gbk("E:\\目录"));
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText, Text());
  EXPECT_TRUE(ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText).IsNull());
  WriteProperty(SetupWindow, 按钮2, platform::kButtonCaption, Gbk("完成").c_str());
  wchar_t caption[16]{};
  GetWindowTextW(Live(按钮2), caption, 16);
  EXPECT_EQ(std::wstring(caption), L"\u5B8C\u6210");
  ShowPage(2);
  for (const auto& [written, shown] : {std::pair{150, 100}, {-5, 0}, {20, 20}}) {
    WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, written);
    EXPECT_EQ(SendMessageW(Live(进度条1), PBM_GETPOS, 0, 0), shown) << written;
  }
}

// Only the first page's controls are made at the start; each other page's when it first shows.
// Until then what was written to them is what reads give back, and they are made with it.
TEST_F(Win32WindowTest, WritesBeforeAPageIsMadeReadBackAndShowOnceItIs) {
  for (ControlId later : {编辑框1, 按钮3, 进度条1, 标签7, 标签8}) {
    EXPECT_EQ(Live(later), nullptr) << later;
  }
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText, Gbk("D:\\安装 目录").c_str());
  EXPECT_EQ(ReadProperty<Text>(SetupWindow, 编辑框1, platform::kEditBoxText).Get(),
            Gbk("D:\\安装 目录"));
  WriteProperty(SetupWindow, 按钮3, platform::kPropertyDisabled, 1);
  WriteProperty(SetupWindow, 按钮3, platform::kPropertyLeft, 100);
  WriteProperty(SetupWindow, 标签7, platform::kLabelCaption, Gbk("复制文件").c_str());
  EXPECT_EQ(ReadProperty<Text>(SetupWindow, 标签7, platform::kLabelCaption).Get(), Gbk("复制文件"));
  for (const auto& [written, read] : {std::pair{150, 100}, {-5, 0}, {20, 20}}) {
    WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, written);
    EXPECT_EQ(ReadProperty<int>(SetupWindow, 进度条1, platform::kProgressBarPosition), read)
        << written;
  }
  WriteProperty(SetupWindow, 标签8, platform::kPropertyVisible, 0);

  ShowPage(1);
  wchar_t text[32]{};
  GetWindowTextW(Live(编辑框1), text, 32);
  EXPECT_EQ(std::wstring(text), L"D:\\\u5B89\u88C5 \u76EE\u5F55");
  EXPECT_FALSE(IsWindowEnabled(Live(按钮3)));
  RECT install;
  GetWindowRect(Live(按钮3), &install);
  MapWindowPoints(nullptr, GetParent(Live(按钮3)), reinterpret_cast<POINT*>(&install), 2);
  EXPECT_EQ(install.left, 100);
  ShowPage(2);
  GetWindowTextW(Live(标签7), text, 32);
  EXPECT_EQ(std::wstring(text), L"\u590D\u5236\u6587\u4EF6");
  EXPECT_EQ(SendMessageW(Live(进度条1), PBM_GETPOS, 0, 0), 20);
  ShowPage(3);
  EXPECT_EQ(Shown().count("标签8"), 0u);
  EXPECT_EQ(Shown().count("标签9"), 1u);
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

// A box of 96-dpi units at `dpi`: each edge rounded to the nearest pixel, halves away from zero.
RECT Scaled(int left, int top, int width, int height, UINT dpi) {
  const auto scale = [dpi](int value) { return MulDiv(value, static_cast<int>(dpi), 96); };
  return {scale(left), scale(top), scale(left + width), scale(top + height)};
}

// A control's rectangle in its parent's client area.
RECT PlaceOf(HWND control) {
  RECT place;
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

LOGFONTW FontOf(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// The message the system sends when the window moves to a monitor of another scale.
void MoveToMonitorOfDpi(UINT dpi, const RECT& suggested) {
  SendMessageW(CurrentWindow()->window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
               reinterpret_cast<LPARAM>(&suggested));
  platform::win32::ProcessPendingMessages();
}

// The system's colours changed while the window is open (a high-contrast theme turned on, then
// off), each time restored as they were whatever the test's outcome.
class SystemColours {
 public:
  SystemColours() : before_{GetSysColor(kElements[0]), GetSysColor(kElements[1])} {}
  ~SystemColours() { Set(before_[0], before_[1]); }
  SystemColours(const SystemColours&) = delete;
  SystemColours& operator=(const SystemColours&) = delete;
  void Set(COLORREF face, COLORREF text) {
    const COLORREF colours[] = {face, text};
    SetSysColors(2, kElements, colours);
    platform::win32::ProcessPendingMessages();
  }
  COLORREF Face() const { return before_[0]; }

 private:
  static constexpr int kElements[] = {COLOR_BTNFACE, COLOR_BTNTEXT};
  COLORREF before_[2];
};

// What a label is drawn with: its text colour and its fill, as the window answers the label's
// request for them.
struct LabelColours {
  COLORREF text;
  COLORREF fill;
};
LabelColours ColoursOf(ControlId label) {
  HDC dc = CreateCompatibleDC(nullptr);
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(CurrentWindow()->window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(Live(label))));
  LOGBRUSH fill{};
  GetObjectW(brush, sizeof fill, &fill);
  const LabelColours colours{GetTextColor(dc), fill.lbColor};
  DeleteDC(dc);
  return colours;
}

TEST_F(Win32WindowTest, LabelsFollowAChangeOfThemeWhileTheWindowIsOpen) {
  SystemColours system;
  const COLORREF blue = RGB(0, 0, 255);
  EXPECT_EQ(ColoursOf(标签2).text, blue);  // the title, on the ordinary face
  EXPECT_EQ(ColoursOf(标签2).fill, system.Face());
  system.Set(RGB(0, 0, 0), RGB(255, 255, 0));  // high contrast black, yellow text
  EXPECT_EQ(ColoursOf(标签2).text, RGB(255, 255, 0));
  EXPECT_EQ(ColoursOf(标签4).text, RGB(255, 255, 0));
  EXPECT_EQ(ColoursOf(标签2).fill, RGB(0, 0, 0));
  system.Set(RGB(255, 255, 255), RGB(0, 0, 0));  // high contrast white: the blue reads there
  EXPECT_EQ(ColoursOf(标签2).text, blue);
  EXPECT_EQ(ColoursOf(标签2).fill, RGB(255, 255, 255));
}

// The pictures as drawn, at 96 and at 144 dpi: where the source is of one colour, 图片框1 and the
// background (where no control covers it) show that colour blended over the button face. A
// picture missing, black, unblended or scaled wrongly shows other colours there.
TEST_F(Win32WindowTest, ThePicturesAreDrawnScaledAndBlended) {
  using test_support::Rgb;
  const COLORREF face_colour = GetSysColor(COLOR_BTNFACE);
  const Rgb face{GetRValue(face_colour), GetGValue(face_colour), GetBValue(face_colour)};
  const auto check = [](HWND drawn, const std::vector<test_support::PictureSample>& samples,
                        const char* what) {
    HDC dc = GetDC(drawn);
    for (const auto& sample : samples) {
      const COLORREF pixel = GetPixel(dc, sample.x, sample.y);
      const Rgb seen{GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)};
      EXPECT_TRUE(seen.Near(sample.expected, 3))
          << what << " at " << sample.x << "," << sample.y << ": " << seen.red << " " << seen.green
          << " " << seen.blue << ", expected " << sample.expected.red << " "
          << sample.expected.green << " " << sample.expected.blue;
    }
    ReleaseDC(drawn, dc);
  };
  for (const UINT dpi : {96u, 144u}) {
    SCOPED_TRACE(dpi);
    MoveToMonitorOfDpi(dpi, RECT{0, 0, 1300, 800});
    HWND window = CurrentWindow()->window;
    RedrawWindow(window, nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

    RECT box;
    GetClientRect(Live(图片框1), &box);
    EXPECT_EQ(box.right, MulDiv(56, static_cast<int>(dpi), 96));
    const auto logo = test_support::UniformSamples(ByteBlockView(LogoPicture).Bytes(), face,
                                                   box.right, box.bottom);
    ASSERT_GE(test_support::SamplesUnlike(logo, face, 30), 3) << "too few points to tell";
    check(Live(图片框1), logo, "logo");

    RECT client;
    GetClientRect(window, &client);
    std::vector<test_support::PictureSample> uncovered;
    for (const auto& sample : test_support::UniformSamples(ByteBlockView(BackgroundPicture).Bytes(),
                                                           face, client.right, client.bottom, 24)) {
      if (ChildWindowFromPointEx(window, POINT{sample.x, sample.y}, CWP_SKIPINVISIBLE) == window) {
        uncovered.push_back(sample);
      }
    }
    ASSERT_GE(test_support::SamplesUnlike(uncovered, face, 8), 3) << "too few points to tell";
    check(window, uncovered, "background");
  }
}

// Places and font heights worked out by hand, so that a formula shared by the test and the layer
// can't be wrong the same way in both: 标签2 lies at 95, 13, 185 x 40 with 24 px bold, 标签1 has
// 19 px; each edge and height rounded to the nearest pixel, halves away from zero.
TEST_F(Win32WindowTest, LiteralPlacesAndFontHeightsAtEachScale) {
  struct ScaleRow {
    UINT dpi;
    const char* place;
    LONG big_font;
    LONG small_font;
  };
  const ScaleRow rows[] = {
      {120, "119,16 - 350,66", -30, -24},  // 118.75, 16.25, 350, 66.25; 30, 23.75
      {144, "143,20 - 420,80", -36, -29},  // 142.5, 19.5, 420, 79.5; 36, 28.5
      {192, "190,26 - 560,106", -48, -38},
  };
  for (const ScaleRow& row : rows) {
    SCOPED_TRACE(row.dpi);
    MoveToMonitorOfDpi(row.dpi, RECT{0, 0, 1300, 800});
    EXPECT_EQ(Describe(PlaceOf(Live(标签2))), row.place);
    EXPECT_EQ(FontOf(Live(标签2)).lfHeight, row.big_font);
    EXPECT_EQ(FontOf(Live(标签1)).lfHeight, row.small_font);
  }
  std::vector<platform::win32::GdiObject> fonts;
  LOGFONTW twelve{};
  GetObjectW(platform::win32::ControlFont(platform::Font{.pixel_height = 12}, 144, fonts),
             sizeof twelve, &twelve);
  EXPECT_EQ(twelve.lfHeight, -18);
}

TEST_F(Win32WindowTest, OnAMonitorOfAnotherScaleEveryControlAndFontIsScaled) {
  LOGFONTW stock{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
  HDC screen = GetDC(nullptr);
  const int system_dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A literal case of the rounding: 标签2 is at 95, 13, 185 x 40 on the panel.
  MoveToMonitorOfDpi(144, RECT{0, 0, 800, 500});
  EXPECT_EQ(Describe(PlaceOf(Live(标签2))), "143,20 - 420,80");

  for (const UINT dpi : {144u, 192u, 96u}) {
    SCOPED_TRACE(dpi);
    const RECT suggested{37 + static_cast<LONG>(dpi), 21, 37 + static_cast<LONG>(dpi) + 700, 421};
    MoveToMonitorOfDpi(dpi, suggested);
    // The later pages are made at the first scale, when they first show, and laid out again.
    for (int page = 3; page >= 0; --page) ShowPage(page);
    RECT outer;
    GetWindowRect(CurrentWindow()->window, &outer);
    EXPECT_EQ(Describe(outer), Describe(suggested)) << "the window takes the suggested rectangle";
    for (const auto& control : CurrentWindow()->state.controls) {
      const platform::ControlDescription& description = *control.description;
      HWND live = Live(static_cast<ControlId>(description.id));
      if (live == nullptr) continue;
      SCOPED_TRACE(platform::GbkToUtf8(description.name).value());
      EXPECT_EQ(Describe(PlaceOf(live)),
                Describe(Scaled(description.left, description.top, description.width,
                                description.height, dpi)));
      if (description.type == platform::ControlType::kTabPanel) continue;  // has no text
      const LOGFONTW font = FontOf(live);
      if (description.font.pixel_height > 0) {
        EXPECT_EQ(font.lfHeight, -MulDiv(description.font.pixel_height, dpi, 96));
      } else {
        EXPECT_EQ(font.lfHeight, MulDiv(stock.lfHeight, dpi, system_dpi));
      }
      EXPECT_EQ(font.lfWeight, description.font.bold ? FW_BOLD : FW_NORMAL);
    }
  }
  // Back at the system's DPI, the controls without a font of their own share the stock one.
  EXPECT_EQ(SendMessageW(Live(按钮2), WM_GETFONT, 0, 0),
            reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
}

// A place written while the window is on a scaled monitor is in 96-dpi units, as the
// description's are.
TEST_F(Win32WindowTest, APlaceWrittenOnAScaledMonitorIsScaled) {
  MoveToMonitorOfDpi(192, RECT{0, 0, 1014, 636});
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyLeft, 401);
  EXPECT_EQ(Describe(PlaceOf(Live(按钮2))), Describe(Scaled(401, 216, 56, 24, 192)));
  EXPECT_EQ(ReadProperty<int>(SetupWindow, 按钮2, platform::kPropertyLeft), 401);
}

// At 125 % to 250 %, controls that stand apart at 100 % stand apart, and each visible control's
// text fits inside it with the font it has: nothing overlaps and no text is cut.
TEST_F(Win32WindowTest, AtEveryScaleNothingOverlapsAndNoTextIsCut) {
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText,
                Gbk("C:\\users\\root\\AppData\\Roaming\\Velomark1.511").c_str());
  for (const UINT dpi : {96u, 120u, 144u, 168u, 192u, 240u}) {
    SCOPED_TRACE(dpi);
    MoveToMonitorOfDpi(dpi, RECT{0, 0, 1300, 800});
    for (int page = 0; page < 4; ++page) {
      SCOPED_TRACE(page);
      ShowPage(page);
      std::vector<std::pair<const platform::ControlDescription*, HWND>> shown;
      for (const auto& control : CurrentWindow()->state.controls) {
        HWND live = Live(static_cast<ControlId>(control.description->id));
        if (live != nullptr && IsWindowVisible(live)) shown.emplace_back(control.description, live);
      }
      for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& [description, live] = shown[i];
        SCOPED_TRACE(platform::GbkToUtf8(description->name).value());
        const TextFit fit = MeasureTextFit(live);
        EXPECT_TRUE(fit.fits) << fit.explanation;
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
          const auto& [other, other_live] = shown[j];
          if (other->page != description->page) continue;
          const RECT a = Scaled(description->left, description->top, description->width,
                                description->height, 96);
          const RECT b = Scaled(other->left, other->top, other->width, other->height, 96);
          RECT ignored;
          if (IntersectRect(&ignored, &a, &b)) continue;  // overlapping by design
          const RECT live_a = PlaceOf(live);
          const RECT live_b = PlaceOf(other_live);
          EXPECT_FALSE(IntersectRect(&ignored, &live_a, &live_b))
              << platform::GbkToUtf8(other->name).value();
        }
      }
    }
  }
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
