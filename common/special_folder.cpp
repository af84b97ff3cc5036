/*
 * Gets the path from the platform layer and appends a separator unless its last whole GBK
 * character is one already.
 */
#include "common/special_folder.h"

#include <optional>
#include <string>

#include "common/gbk.h"
#include "platform/special_folders.h"

Text GetSpecialFolder(int number) {
  std::optional<std::string> path = platform::SpecialFolderPath(number);
  if (!path) return Text();
  if (!EndsWithSeparator(*path)) path->push_back(platform::kNativeSeparator);
  return Text::Copy(path->data(), path->size());
}
