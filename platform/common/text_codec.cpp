/*
 * Both conversions pass through UTF-32 and are all or nothing: one sequence or character that
 * can't be converted gives no text at all.
 */
#include "platform/text_codec.h"

#include "platform/common/gb18030.h"
#include "platform/common/unicode.h"

namespace platform {

std::optional<std::string> GbkToUtf8(std::string_view gbk) {
  const auto characters = DecodeGb18030(gbk);
  if (!characters) return std::nullopt;
  return EncodeUtf8(*characters);
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
  const auto characters = DecodeUtf8(utf8);
  if (!characters) return std::nullopt;
  return EncodeGb18030(*characters);
}

}  // namespace platform
