#include <QAccessible>
#include <QAccessibleValueInterface>

#include <vector>

#include "tests/window/window_fixture.h"

namespace {

QAccessibleInterface* Accessible(ControlId id) {
  return QAccessible::queryAccessibleInterface(Widget(id));
}
std::string AccessibleName(ControlId id) {
  return Accessible(id)->text(QAccessible::Name).toStdString();
}

struct ReadAs {
  ControlId control;
  QAccessible::Role role;
  const char* name;  // UTF-8
};

TEST_F(WindowTest, AScreenReaderReadsEveryControlByItsRoleAndName) {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Window().window.get());
  EXPECT_EQ(window->role(), QAccessible::Dialog);
  EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "Velomark V1.511 Setup");

  const std::vector<ReadAs> controls = {
      {图片框1, QAccessible::Graphic, "Velomark 标志"},
      {选择夹1, QAccessible::Pane, "安装向导"},
      {按钮2, QAccessible::Button, "取消"},
      {标签1, QAccessible::StaticText, "欢迎来到"},
      {标签2, QAccessible::StaticText, "VelomarkV1.511"},
      {标签3, QAccessible::StaticText, "Setup"},
      {标签4, QAccessible::StaticText,
       "此向导将帮助您完成 Velomark 的安装。\n\n点击“下一步”进行下一步"},
      {按钮1, QAccessible::Button, "下一步"},
      {标签5, QAccessible::StaticText, "请选择安装位置："},
      {编辑框1, QAccessible::EditableText, "请选择安装位置："},  // named by the prompt above it
      {按钮4, QAccessible::Button, "浏览…"},                     // its caption is "..."
      {标签6, QAccessible::StaticText, "至少需要10MB 的空间"},
      {按钮3, QAccessible::Button, "安装"},
      {标签7, QAccessible::StaticText, "正在安装"},
      {进度条1, QAccessible::ProgressBar, "正在安装"},  // named by the installing label
      {标签8, QAccessible::StaticText, "您已成功安装"},
      {标签9, QAccessible::StaticText, "点击“完成”退出"},
  };
  for (const ReadAs& expected : controls) {
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(Accessible(expected.control)->role(), expected.role);
    EXPECT_EQ(AccessibleName(expected.control), expected.name);
  }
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

TEST_F(WindowTest, TheProgressBarTellsItsValue) {
  WriteProperty(SetupWindow, 进度条1, platform::kProgressBarPosition, 40);
  QAccessibleValueInterface* value = Accessible(进度条1)->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toInt(), 40);
  EXPECT_EQ(value->minimumValue().toInt(), 0);
  EXPECT_EQ(value->maximumValue().toInt(), 100);
}

}  // namespace
