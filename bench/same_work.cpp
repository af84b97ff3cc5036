// The peer of the start-up benchmark: a plain Qt Widgets program that shows what the wizard's first
// page shows and does nothing else. One window of the same client size, place, title, icon and
// style; the background and the logo decoded from the same PNG files (compiled in as Qt
// resources) and drawn over the same grey; the page's labels and buttons with the same texts,
// fonts and colours; the toolkit's Chinese translation; and the same roles and names for screen
// readers. It shares no code with the wizard, so that the ratio shows what the wizard's own
// machinery costs beyond this work.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include <memory>

namespace {

const QColor kGrey(240, 240, 240);

QFont GuiFont(int pixels = 12, bool bold = false) {
  QFont font;
  font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                    QStringLiteral("sans-serif")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// A PNG with alpha, drawn once over the grey: what the window shows of it.
QImage OverGrey(const QString& resource) {
  const QImage picture(resource);
  QImage opaque(picture.size(), QImage::Format_RGB32);
  opaque.fill(kGrey);
  QPainter(&opaque).drawImage(0, 0, picture);
  return opaque;
}

// A picture stretched to the widget: the window's background, or the logo.
class Picture : public QWidget {
 public:
  Picture(QWidget* parent, QImage image) : QWidget(parent), image_(std::move(image)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image_);
  }

 private:
  QImage image_;
};

// Text on the grey: one line centred vertically, or wrapped from the top.
class Label : public QWidget {
 public:
  Label(QWidget* parent, QRect place, const QString& text, QFont font, QColor colour = Qt::black,
        bool wrap = false)
      : QWidget(parent), text_(text), colour_(colour), wrap_(wrap) {
    setGeometry(place);
    setFont(font);
    setAccessibleName(text);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), kGrey);
    painter.setPen(colour_);
    painter.drawText(rect(),
                     wrap_ ? Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap
                           : Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     text_);
  }

 private:
  QString text_;
  QColor colour_;
  bool wrap_;
};

class AccessibleWithRole : public QAccessibleWidget {
 public:
  using QAccessibleWidget::QAccessibleWidget;
};

// The window reads as a dialog, the labels as text, the logo as a graphic, the panel as a pane.
QAccessibleInterface* RoleOf(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget == nullptr) return nullptr;
  QAccessible::Role role;
  if (widget->isWindow()) {
    role = QAccessible::Dialog;
  } else if (dynamic_cast<Label*>(widget) != nullptr) {
    role = QAccessible::StaticText;
  } else if (dynamic_cast<Picture*>(widget) != nullptr) {
    role = QAccessible::Graphic;
  } else if (widget->autoFillBackground()) {
    role = QAccessible::Pane;
  } else {
    return nullptr;
  }
  return std::make_unique<AccessibleWithRole>(widget, role).release();
}

template <typename Widget, typename... Arguments>
Widget* Child(Arguments&&... arguments) {  // owned by its parent
  return std::make_unique<Widget>(std::forward<Arguments>(arguments)...).release();
}

QPushButton* Button(QWidget* parent, QRect place, const QString& text) {
  auto* button = Child<QPushButton>(text, parent);
  button->setGeometry(place);
  return button;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QApplication::setFont(GuiFont());
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, kGrey);
  palette.setColor(QPalette::Button, kGrey);
  QApplication::setPalette(palette);
  QTranslator chinese;
  if (chinese.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                   QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&chinese);
  }
  QAccessible::installFactory(RoleOf);

  // The client area of a 507 x 318 window with a 3-pixel border and a 22-pixel caption.
  Picture window(nullptr, OverGrey(QStringLiteral(":/background.png")));
  window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowCloseButtonHint);
  window.setWindowTitle(QStringLiteral("Velomark V1.511 Setup"));
  window.setWindowIcon(QIcon(QStringLiteral(":/setup.ico")));
  window.setFixedSize(501, 290);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect whole = screen->geometry();  // centred, as the outer window
    window.move(whole.x() + (whole.width() - 507) / 2, whole.y() + (whole.height() - 318) / 2);
  }

  auto* logo = Child<Picture>(&window, OverGrey(QStringLiteral(":/logo.png")));
  logo->setGeometry(8, 0, 56, 56);
  logo->setAccessibleName(QStringLiteral("Velomark 标志"));
  auto* panel = Child<QWidget>(&window);
  panel->setGeometry(136, 40, 352, 224);
  panel->setAutoFillBackground(true);
  panel->setAccessibleName(QStringLiteral("安装向导"));
  Button(&window, {424, 216, 56, 24}, QStringLiteral("取消"));  // over the panel's corner

  Child<Label>(panel, QRect(16, 16, 88, 40), QStringLiteral("欢迎来到"), GuiFont(19));
  Child<Label>(panel, QRect(95, 13, 185, 40), QStringLiteral("VelomarkV1.511"), GuiFont(24, true),
               QColor(0, 0, 255));
  Child<Label>(panel, QRect(296, 24, 40, 24), QStringLiteral("Setup"), GuiFont());
  Child<Label>(panel, QRect(16, 64, 304, 56),
               QStringLiteral("此向导将帮助您完成 Velomark 的安装。\n\n点击“下一步”进行下一步"),
               GuiFont(), Qt::black, true);
  QPushButton* next = Button(panel, {224, 176, 64, 24}, QStringLiteral("下一步"));
  next->setDefault(true);

  window.show();
  window.activateWindow();
  next->setFocus();
  return QApplication::exec();
}
