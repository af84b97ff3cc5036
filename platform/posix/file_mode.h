#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "platform/files.h"

namespace platform::posix {

// Windows' read-only attribute, as Linux can hold it: no write permission for anyone.
inline bool IsReadOnly(const struct stat& status) {
  return (status.st_mode & 0222) == 0;
}

// The permissions that SetAttributes gives a file of `status`: read-only takes every write
// permission away, anything else gives a read-only file its owner's back; the rest stays.
inline mode_t ModeWithAttributes(const struct stat& status, std::uint32_t attributes) {
  mode_t mode = status.st_mode & 07777;
  if (attributes & kAttributeReadOnly) {
    mode &= ~mode_t{0222};
  } else if (IsReadOnly(status)) {
    mode |= S_IWUSR;
  }
  return mode;
}

}  // namespace platform::posix
