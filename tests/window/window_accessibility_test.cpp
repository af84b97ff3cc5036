#include <QAccessible>
#include <QAccessibleValueInterface>

#include <vector>

#include "tests/support/screen_reader_table.h"
#include "tests/window/window_fixture.h"

namespace {

QAccessibleInterface* Accessible(ControlId id) {
  return QAccessible::queryAccessibleInterface(Widget(id));
}
std::string AccessibleName(ControlId id) {
  return Accessible(id)->text(QAccessible::Name).toStdString();
}

// A role without a case here ends as NoRole, so its control fails the role comparison unless Qt
// reports no role either.
QAccessible::Role QtRole(ReadRole role) {
  switch (role) {
    case ReadRole::kGraphic:
      return QAccessible::Graphic;
    case ReadRole::kPane:
      return QAccessible::Pane;
    case ReadRole::kButton:
      return QAccessible::Button;
    case ReadRole::kLabel:
      return QAccessible::StaticText;
    case ReadRole::kEditableText:
      return QAccessible::EditableText;
    case ReadRole::kProgressBar:
      return QAccessible::ProgressBar;
  }
  return QAccessible::NoRole;
}

TEST_F(WindowTest, AScreenReaderReadsEveryControlByItsRoleAndName) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Window().window.get());
  EXPECT_EQ(window->role(), QAccessible::Dialog);
  EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "Velomark V1.511 Setup");

  const std::vector<ReadAs>& controls = ScreenReaderTable();
  for (const ReadAs& expected : controls) {
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(Accessible(expected.control)->role(), QtRole(expected.role));
    EXPECT_EQ(AccessibleName(expected.control), expected.name);
  }
  // The loop above looks only at controls that have a row in the table. Counting the widgets as
  // well makes a control that has a widget but no row show up as a difference.
  std::size_t with_widget = 0;
  for (const auto& widget : Window().widgets) with_widget += widget != nullptr ? 1 : 0;
  EXPECT_EQ(with_widget, controls.size());  // none left out
}

TEST_F(WindowTest, NamesFollowEveryCaptionWritten) {
  WriteProperty(SetupWindow, 标签8, platform::kLabelCaption, Gbk("安装失败").c_str());
  EXPECT_EQ(AccessibleName(标签8), "安装失败");
  WriteProperty(SetupWindow, 按钮2, platform::kButtonCaption, Gbk("完成").c_str());
  EXPECT_EQ(AccessibleName(按钮2), "完成");
  // A label's new caption names the controls it labels too.
  WriteProperty(SetupWindow, 标签5, platform::kLabelCaption, Gbk("安装到：").c_str());
  EXPECT_EQ(AccessibleName(编辑框1), "安装到：");
  // A name of the control's own stays whatever its caption says.
  WriteProperty(SetupWindow, 按钮4, platform::kButtonCaption, "...");
  EXPECT_EQ(AccessibleName(按钮4), "浏览…");
}

// Every value the installation shows, as a reader reads it.
TEST_F(WindowTest, TheProgressBarTellsItsValue) {
  for (int position : {0, 20, 40, 70, 100}) {
    WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, position);
    QAccessibleValueInterface* value = Accessible(进度条1)->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), position);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
  }
}

}  // namespace
