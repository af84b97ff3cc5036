// The peer of the start-up benchmark: the least a Qt Widgets program does to show a window of the
// same size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setFixedSize(501, 290);
  window.setWindowTitle(QStringLiteral("bare"));
  window.show();
  return QApplication::exec();
}
