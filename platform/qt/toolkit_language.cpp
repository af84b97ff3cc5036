#include "platform/qt/toolkit_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace platform::qt {

void UseChineseForToolkitTexts() {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  // Owned by the application object, which deletes it with itself.
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  // Without the system's translations the toolkit's English texts remain: worse, not broken.
  if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator.release());
  }
}

}  // namespace platform::qt
