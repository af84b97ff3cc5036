/*
 * Rejects an empty path before asking the platform layer, then copies its temporary string into a
 * Text.
 */
#include "install/full_path.h"

#include <optional>
#include <string>

#include "platform/files.h"

Text GetFullPath(TextPiece path) {
  if (TextLength(path) == 0) return Text();
  const std::optional<std::string> full = platform::FullPath(path.Get());
  if (!full) return Text();
  return Text::Copy(full->data(), full->size());
}
