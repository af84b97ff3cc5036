// The window at the display scale the suite runs at (QT_SCALE_FACTOR; the suite runs once at 2):
// on every page every visible control's text fits inside it in the control's own font, as the
// toolkit measures it for the screen the window is on.
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>

#include <cstdlib>
#include <string>

#include "platform/qt/widgets.h"
#include "tests/window/window_fixture.h"

namespace {

struct Needed {
  QSize text;  // what the text takes
  QSize room;  // what the control leaves it
};

// What a widget's text needs and the room it has; an empty text needs nothing.
Needed Measure(QWidget& widget, bool word_wrap) {
  const QFontMetrics metrics(widget.font(), &widget);
  if (auto* label = dynamic_cast<platform::qt::LabelWidget*>(&widget)) {
    if (label->Caption().isEmpty()) return {};
    if (word_wrap) {
      const QRect needed =
          metrics.boundingRect(QRect(0, 0, label->width(), 10000),
                               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label->Caption());
      return {needed.size(), label->size()};
    }
    return {QSize(metrics.horizontalAdvance(label->Caption()), metrics.height()), label->size()};
  }
  if (auto* button = dynamic_cast<QPushButton*>(&widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return {metrics.size(Qt::TextShowMnemonic, button->text()), contents.size()};
  }
  if (auto* edit = dynamic_cast<QLineEdit*>(&widget)) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    return {QSize(metrics.horizontalAdvance(edit->text()), metrics.height()), contents.size()};
  }
  return {};
}

using WindowScaleTest = WindowTest;

TEST_F(WindowScaleTest, EveryTextFitsInsideItsControl) {
  const char* factor = std::getenv("QT_SCALE_FACTOR");
  QWidget* top = Widget(选择夹1)->window();
  EXPECT_DOUBLE_EQ(top->devicePixelRatioF(), factor != nullptr ? std::atof(factor) : 1.0);
  WriteProperty(SetupWindow, 编辑框1, platform::kEditBoxText,
                Gbk("/root/.local/share/Velomark1.511").c_str());
  for (int page = 0; page < 4; ++page) {
    SCOPED_TRACE(page);
    ShowPage(page);
    QApplication::processEvents();
    int measured = 0;
    for (const auto& control : Window().state.controls) {
      QWidget* widget = Window().Widget(control);
      if (widget == nullptr || !widget->isVisible()) continue;
      SCOPED_TRACE(Utf8(control.description->name));
      const Needed needed = Measure(*widget, control.description->word_wrap);
      if (needed.text.isEmpty()) continue;
      ++measured;
      EXPECT_LE(needed.text.width(), needed.room.width());
      EXPECT_LE(needed.text.height(), needed.room.height());
    }
    EXPECT_GT(measured, 0);
  }
}

}  // namespace
