/*
 * Converts between GBK and the toolkit's strings by way of UTF-8.
 */
#include "platform/qt/gbk_strings.h"

#include "platform/text_codec.h"

namespace platform::qt {

QString FromGbk(std::string_view gbk) {
  const auto utf8 = GbkToUtf8(gbk);
  // When the conversion yields nothing, each byte becomes the Latin-1 character of the same value,
  // so the text keeps its length.
  if (!utf8) return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
  return QString::fromUtf8(utf8->data(), static_cast<qsizetype>(utf8->size()));
}

std::string ToGbk(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToGbk(std::string_view(utf8.constData(), utf8.size())).value_or(std::string());
}

std::string Utf8AsGbk(std::string_view utf8) {
  return Utf8ToGbk(utf8).value_or(std::string());
}

}  // namespace platform::qt
