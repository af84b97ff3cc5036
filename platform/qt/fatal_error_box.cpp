/*
 * Reports a fatal error on standard error first, so the text gets out even without an application
 * object, then in a message box on the main thread.
 */
#include "platform/qt/fatal_error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>

#include "platform/process_internal.h"
#include "platform/qt/gbk_strings.h"

namespace platform::qt {
namespace {

void ShowBox(const std::string& message_gbk) {
  QMessageBox::critical(nullptr, QStringLiteral("Velomark Setup"), FromGbk(message_gbk));
}

}  // namespace

void ShowFatalErrorBox(const std::string& message_gbk) {
  ReportFatalErrorOnStandardError(message_gbk.c_str());
  if (QApplication::instance() == nullptr) return;
  if (IsMainThread()) {
    ShowBox(message_gbk);
  } else {
    // Blocking until the box closes keeps the captured reference to the message valid.
    QMetaObject::invokeMethod(
        QApplication::instance(), [&message_gbk] { ShowBox(message_gbk); },
        Qt::BlockingQueuedConnection);
  }
}

}  // namespace platform::qt
