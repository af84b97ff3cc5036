#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform::qt {

// The program's GBK texts as the toolkit's strings and back. Bytes that don't convert come out as
// the replacement character; a string that doesn't fit GBK comes back empty.
QString FromGbk(std::string_view gbk);
std::string ToGbk(const QString& text);
// A UTF-8 text of the layer's own, as GBK for the program.
std::string Utf8AsGbk(std::string_view utf8);

}  // namespace platform::qt
