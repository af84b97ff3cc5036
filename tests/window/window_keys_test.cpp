/*
 * Drives the setup window with simulated keys and mouse clicks, then checks which handlers ran,
 * where the focus went and whether the window closed. Each test starts with the window loaded and
 * active; Press focuses a control and sends it a key. The handlers only count their calls, so a
 * click on a button has no effect on the page or the window.
 */
#include <QTest>

#include <string>

#include "tests/window/window_fixture.h"

namespace {

// Adds an active window to the fixture, since Qt reports a widget as focused only while its window
// is active.
class WindowKeysTest : public WindowTest {
 protected:
  void SetUp() override {
    // The base class loads the window, so this has to come before Window() is used.
    WindowTest::SetUp();
    QWidget& top = *Window().window;
    QApplication::setActiveWindow(&top);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
  }
  // The key is sent to the focused widget; a key event that it ignores passes on to its parents,
  // up to the window.
  static void Press(ControlId focus, Qt::Key key) {
    Widget(focus)->setFocus();
    QTest::keyClick(Widget(focus), key);
  }
};

TEST_F(WindowKeysTest, EnterPressesTheDefaultButtonOfThePageShownWhereverTheFocusIs) {
  Press(按钮2, Qt::Key_Return);
  EXPECT_EQ(HandlerCalls()["OnNextClicked"], 1);
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 0);

  ShowPage(1);
  Press(编辑框1, Qt::Key_Return);
  Press(按钮4, Qt::Key_Enter);
  // One press from each Enter key: Key_Return is the main one, Key_Enter the one on the keypad.
  EXPECT_EQ(HandlerCalls()["OnInstallClicked"], 2);
  EXPECT_EQ(HandlerCalls()["OnBrowseClicked"], 0);
  EXPECT_EQ(HandlerCalls()["OnNextClicked"], 1);  // page 0's button is hidden now

  // Neither page shows a default button, so the counts must stay as page 1 left them.
  for (int page : {2, 3}) {
    ShowPage(page);
    Press(按钮2, Qt::Key_Return);
  }
  EXPECT_EQ(HandlerCalls()["OnInstallClicked"], 2);
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 0);
}

TEST_F(WindowKeysTest, SpaceClicksTheFocusedButtonAndF1DoesNothing) {
  Press(按钮2, Qt::Key_Space);
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 1);
  Press(按钮1, Qt::Key_F1);
  // The size counts handler names, not calls. Reading a count with [] inserts its name, so asking
  // for another handler before this line would raise the size.
  EXPECT_EQ(HandlerCalls().size(), 2u);  // the created event and the one click
}

TEST_F(WindowKeysTest, ADisabledButtonRaisesNoClick) {
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 1);
  EXPECT_EQ(ReadProperty<int>(SetupWindow, 按钮2, platform::kPropertyDisabled), 1);
  QTest::mouseClick(Widget(按钮2), Qt::LeftButton);
  QTest::keyClick(Widget(按钮2), Qt::Key_Space);
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 0);

  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 0);
  // The same click now counts, which shows that it was the disabled state that stopped the earlier
  // ones.
  QTest::mouseClick(Widget(按钮2), Qt::LeftButton);
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 1);
}

TEST_F(WindowKeysTest, EnterDoesNothingWhileTheDefaultButtonIsDisabled) {
  WriteProperty(SetupWindow, 按钮1, platform::kPropertyDisabled, 1);
  Press(按钮2, Qt::Key_Return);
  EXPECT_EQ(HandlerCalls()["OnNextClicked"], 0);
}

TEST_F(WindowKeysTest, TabVisitsTheShownControlsThatTakeTheFocus) {
  ShowPage(1);
  Widget(编辑框1)->setFocus();
  std::vector<std::string> visited;
  for (int i = 0; i < 4; ++i) {
    // Each Tab goes to whichever widget has the focus by now, so the fourth one shows the order
    // wrapping round to the edit box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited.push_back(FocusName());
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"按钮4", "按钮3", "按钮2", "编辑框1"}));
}

TEST_F(WindowKeysTest, TheFocusMovesIntoTheNewPageNotToCancel) {
  Widget(按钮1)->setFocus();
  ShowPage(1);
  EXPECT_EQ(FocusName(), "编辑框1");
  // Had the focus fallen to 按钮2 when 按钮1 was hidden, this Space would have cancelled.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 0);
}

// The installing page has no control that takes the focus, and the Cancel button that had it is
// disabled meanwhile; when the finished page shows, the Cancel button, now Finish, takes it again,
// so Space finishes without a Tab first.
TEST_F(WindowKeysTest, APageWithoutFocusableControlsGivesTheFocusToTheWindowsButton) {
  ShowPage(1);
  Widget(按钮3)->setFocus();
  ShowPage(2);
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 1);
  WriteProperty(SetupWindow, 按钮2, platform::kPropertyDisabled, 0);
  ShowPage(3);
  EXPECT_EQ(FocusName(), "按钮2");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 0);  // Enter still does nothing there
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 1);
}

// Esc closes the window from every page, with the focus where a user would have it there.
struct EscapeCase {
  int page;
  ControlId focus;
};
class WindowEscapeTest : public WindowKeysTest, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(WindowEscapeTest, EscapeClosesTheWindow) {
  ShowPage(GetParam().page);
  Press(GetParam().focus, Qt::Key_Escape);
  // The window is closed but not yet freed, so its state can still be read; TearDown releases it.
  EXPECT_TRUE(Window().state.destroyed);
  EXPECT_FALSE(Window().window->isVisible());
  EXPECT_EQ(HandlerCalls()["OnCancelClicked"], 0);
}

INSTANTIATE_TEST_SUITE_P(EveryPage, WindowEscapeTest,
                         ::testing::Values(EscapeCase{0, 按钮1}, EscapeCase{1, 编辑框1},
                                           EscapeCase{2, 按钮2}, EscapeCase{3, 按钮2}),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) {
                           // Test names within a suite must be unique, so a second case for the
                           // same page would need more than its number here.
                           return "Page" + std::to_string(info.param.page);
                         });

}  // namespace
